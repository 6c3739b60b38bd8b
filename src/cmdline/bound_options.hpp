// Options bound to the members of a command's own options struct: the table that
// declares an option (for the parser and the help screens) also says where its value
// goes, so a command reads its values as members and never by a name it could misspell.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "cmdline/app.hpp"
#include "cmdline/option.hpp"
#include "cmdline/parse_context.hpp"
#include "cmdline/parser.hpp"
#include <clarid/core/error_value.hpp>
#include "utils/io.hpp"

namespace clarid::cmdline {

// Where a value goes. An optional integer stays empty unless the words set it.
template <class Options>
using Member = std::variant<bool Options::*, std::int64_t Options::*,
                            std::optional<std::int64_t> Options::*, std::string Options::*>;

template <class Options>
struct BoundOption {
  Option option;
  Member<Options> member;
};

template <class Options>
BoundOption<Options> SwitchOption(std::string name, std::string short_name, std::string usage,
                                  bool Options::*member) {
  return {SwitchOption(std::move(name), std::move(short_name), std::move(usage)), member};
}

template <class Options>
BoundOption<Options> IntegerOption(std::string name, std::string short_name, std::string usage,
                                   std::int64_t Options::*member, std::int64_t default_value = 0) {
  return {IntegerOption(std::move(name), std::move(short_name), std::move(usage), default_value),
          member};
}

template <class Options>
BoundOption<Options> IntegerOption(std::string name, std::string short_name, std::string usage,
                                   std::optional<std::int64_t> Options::*member) {
  return {IntegerOption(std::move(name), std::move(short_name), std::move(usage)), member};
}

template <class Options>
BoundOption<Options> TextOption(std::string name, std::string short_name, std::string usage,
                                std::string Options::*member, std::string default_value = "") {
  return {TextOption(std::move(name), std::move(short_name), std::move(usage),
                     std::move(default_value)),
          member};
}

// The options of one command. `Options` holds a member per option and the positional
// words in `words`.
template <class Options>
class OptionTable {
 public:
  OptionTable(std::initializer_list<BoundOption<Options>> entries) : entries_(entries) {
    for (const BoundOption<Options>& entry : entries_) declared_.push_back(entry.option);
  }

  const std::vector<Option>& Declared() const { return declared_; }

  Options Fill(const OptionValues& values, std::vector<std::string> words) const {
    Options options{};
    for (const BoundOption<Options>& entry : entries_) {
      const std::string& name = entry.option.name;
      std::visit(
          [&](auto member) {
            using Value = std::remove_cvref_t<decltype(options.*member)>;
            if constexpr (std::is_same_v<Value, bool>) {
              options.*member = values.Switch(name);
            } else if constexpr (std::is_same_v<Value, std::int64_t>) {
              options.*member = values.Integer(name);
            } else if constexpr (std::is_same_v<Value, std::optional<std::int64_t>>) {
              if (values.IsSet(name)) options.*member = values.Integer(name);
            } else {
              options.*member = values.Text(name);
            }
          },
          entry.member);
    }
    options.words = std::move(words);
    return options;
  }

  // The words after the command's name, as the command sees them.
  Result<Options> Parse(const std::vector<std::string>& words) const {
    auto parsed = ParseCommandWords(declared_, words);
    if (!parsed) return Fail(parsed.error());
    return Fill(parsed->values, std::move(parsed->args));
  }

 private:
  std::vector<BoundOption<Options>> entries_;
  std::vector<Option> declared_;
};

// Gives `command` the table's options and an action that runs `run` on the values. The
// table is kept by reference: it lives as long as the program (a function's static).
template <class Options>
Command WithOptions(Command command, const OptionTable<Options>& table,
                    std::function<void(Io&, const Options&)> run) {
  command.options = table.Declared();
  command.action = [&table, run = std::move(run)](Io& io, const ParseContext& context) {
    run(io, table.Fill(context.Values(), context.Args()));
  };
  return command;
}

}  // namespace clarid::cmdline
