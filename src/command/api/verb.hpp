// A verb of a noun (`app list`): its table entry from its run function and options.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cmdline/app.hpp"
#include "cmdline/bound_options.hpp"
#include "command/api/session.hpp"
#include "utils/exitwith.hpp"

namespace clarid::command::api {

template <class>
struct RunOptions;
template <class Options>
struct RunOptions<void (*)(Io&, const Options&)> {
  using type = Options;
};

// The verb that `Run` runs, with the options `own()` makes (once, at the first call) and
// then --url and, unless it takes no credentials, --token and --user. The table is a
// static of the verb, as the command's action keeps a reference to it.
template <auto Run, Credentials kCredentials = Credentials::kNeeded, class Own>
cmdline::Command Verb(std::string name, std::string usage, std::string args_usage, Own own) {
  using Options = typename RunOptions<decltype(Run)>::type;
  static const cmdline::OptionTable<Options> table([&own] {
    auto entries = own();
    for (auto& entry : ServerOptionEntries<Options>()) {
      if (kCredentials == Credentials::kNeeded || entry.option.name == "url") {
        entries.push_back(std::move(entry));
      }
    }
    return entries;
  }());
  return cmdline::WithOptions<Options>(
      cmdline::Command{
          .name = std::move(name),
          .aliases = {},
          .usage = std::move(usage),
          .args_usage = std::move(args_usage),
          .description = "",
          .options = {},
          .action = {},
      },
      table, Run);
}

// A noun of the command table: its verbs, and no options or action of its own.
inline cmdline::Command Noun(std::string name, std::string usage,
                             std::vector<cmdline::Command> (*verbs)()) {
  cmdline::Command noun{
      .name = std::move(name),
      .aliases = {},
      .usage = std::move(usage),
      .args_usage = "",
      .description = "",
      .options = {},
      .action = {},
  };
  noun.verbs = verbs;
  return noun;
}

// --json, bound to the member `json`.
template <class Options>
cmdline::BoundOption<Options> JSONOption() {
  return cmdline::SwitchOption<Options>("json", "", "Print the records as one JSON document",
                                        &Options::json);
}

// An id or a count that is sent only when given: its help shows no default.
template <class Options>
cmdline::BoundOption<Options> OptionalNumberOption(std::string name, std::string usage,
                                                   std::optional<std::int64_t> Options::*member) {
  auto entry = cmdline::IntegerOption<Options>(std::move(name), "", std::move(usage), member);
  entry.option.shows_default = false;
  return entry;
}

// --show-tokens, bound to the member `show_tokens`.
template <class Options>
cmdline::BoundOption<Options> ShowTokensOption() {
  return cmdline::SwitchOption<Options>("show-tokens", "", "Show the tokens in full",
                                        &Options::show_tokens);
}

// `NOUN delete ID`: the one call `remove(session, id)` makes, then "deleted NOUN ID".
template <class Options, class Remove>
void DeleteOne(Io& io, const Options& options, std::string_view noun, Remove remove) {
  const std::string what = What(std::string(noun) + " delete", options.words);
  ExpectWords(io, what, options.words, 1, "ID");
  const std::int64_t id = IdOf(io, what, options.words, 0);
  Session session(io, options, what);
  static_cast<void>(session.Check(remove(session, id)));
  PrintLine(io.out, "deleted " + std::string(noun) + " " + std::to_string(id));
}

}  // namespace clarid::command::api
