/*
 * Matches a typed word against command names and aliases, first match in table order winning, and
 * runs the application's version printer.
 */
#include "cmdline/app.hpp"

#include <algorithm>

namespace clarid::cmdline {

bool Command::Answers(std::string_view word) const {
  return name == word || std::ranges::find(aliases, word) != aliases.end();
}

std::optional<Command> Command::FindVerb(std::string_view word) const {
  if (!IsNoun()) return std::nullopt;
  for (Command& verb : verbs()) {
    // verbs() returns a temporary vector, so the match is moved out; a pointer into it would
    // dangle.
    if (verb.Answers(word)) return std::move(verb);
  }
  return std::nullopt;
}

const Command* App::Find(std::string_view word) const {
  for (const Command& command : commands) {
    // Points into this App's own table, so the App must outlive the result.
    if (command.Answers(word)) return &command;
  }
  return nullptr;
}

void ShowVersion(Io& io, const ParseContext& context) {
  const App* app = context.Application();
  if (app != nullptr && app->version_printer) app->version_printer(io, context);
}

}  // namespace clarid::cmdline
