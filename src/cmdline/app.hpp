// The description of the application and of its commands, as the command-line layer
// parses, shows and dispatches them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cmdline/option.hpp"
#include "cmdline/parse_context.hpp"
#include "utils/io.hpp"

namespace clarid::cmdline {

using Action = std::function<void(Io&, const ParseContext&)>;

struct Command {
  std::string name;
  std::vector<std::string> aliases;
  std::string usage;
  std::string args_usage;   // shown after the options in the command's USAGE line
  std::string description;  // may hold several lines
  std::vector<Option> options;
  Action action;
  // A noun's verbs (`app list`, `app create`): the word after the noun picks one, which
  // parses the rest with its own options; a noun has no options or action of its own.
  // Made when the noun is run or shown, not at every start of the program.
  std::vector<Command> (*verbs)() = nullptr;

  bool Answers(std::string_view word) const;
  bool IsNoun() const { return verbs != nullptr; }
  // The verb that answers to the word; nullopt when none does.
  std::optional<Command> FindVerb(std::string_view word) const;
};

struct App {
  std::string name;
  std::string usage;
  std::string version;
  std::vector<Command> commands;
  // Called by the `version` command and the global version option.
  Action version_printer;

  const Command* Find(std::string_view word) const;
};

// The action of a command that shows the version: runs the application's printer.
void ShowVersion(Io& io, const ParseContext& context);

}  // namespace clarid::cmdline
