// Options bound to the members of a command's own options struct: the table that
// declares an option (for the parser and the help screens) also says where its value
// goes, so a command reads its values as members and never by a name it could misspell.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <clarid/core/error_value.hpp>
#include "cmdline/app.hpp"
#include "cmdline/option.hpp"
#include "cmdline/parse_context.hpp"
#include "cmdline/parser.hpp"
#include "utils/io.hpp"

namespace clarid::cmdline {

// Where a value goes. An optional integer or text stays empty unless the words set it.
template <class Options>
using Member =
    std::variant<bool Options::*, std::int64_t Options::*, std::optional<std::int64_t> Options::*,
                 std::string Options::*, std::optional<std::string> Options::*>;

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

template <class Options>
BoundOption<Options> TextOption(std::string name, std::string short_name, std::string usage,
                                std::optional<std::string> Options::*member) {
  return {TextOption(std::move(name), std::move(short_name), std::move(usage)), member};
}

// The options of one command. `Options` holds a member per option and the positional
// words in `words`.
template <class Options>
class OptionTable {
 public:
  // The entries are taken by value and their options moved in, not copied: every run of
  // the program builds every command's table at start.
  template <std::same_as<BoundOption<Options>>... Entries>
  explicit OptionTable(Entries... entries) {
    declared_.reserve(sizeof...(entries));
    members_.reserve(sizeof...(entries));
    (Add(std::move(entries)), ...);
  }
  // Entries put together by the command, shared ones among them.
  explicit OptionTable(std::vector<BoundOption<Options>> entries) {
    for (BoundOption<Options>& entry : entries) Add(std::move(entry));
  }

  const std::vector<Option>& Declared() const { return declared_; }

  Options Fill(const OptionValues& values, std::vector<std::string> words) const {
    Options options{};
    for (std::size_t i = 0; i < declared_.size(); ++i) {
      const std::string& name = declared_[i].name;
      std::visit(
          [&](auto member) {
            using Value = std::remove_cvref_t<decltype(options.*member)>;
            if constexpr (std::is_same_v<Value, bool>) {
              options.*member = values.Switch(name);
            } else if constexpr (std::is_same_v<Value, std::int64_t>) {
              options.*member = values.Integer(name);
            } else if constexpr (std::is_same_v<Value, std::optional<std::int64_t>>) {
              if (values.IsSet(name)) options.*member = values.Integer(name);
            } else if constexpr (std::is_same_v<Value, std::optional<std::string>>) {
              if (values.IsSet(name)) options.*member = values.Text(name);
            } else {
              options.*member = values.Text(name);
            }
          },
          members_[i]);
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
  void Add(BoundOption<Options> entry) {
    declared_.push_back(std::move(entry.option));
    members_.push_back(entry.member);
  }

  std::vector<Option> declared_;
  std::vector<Member<Options>> members_;  // where the value of declared_[i] goes
};

// Gives `command` the table's options and an action that runs `run` on the values. The
// table is kept by reference: it lives as long as the program (a function's static). The
// action holds two pointers, which the command's std::function keeps without allocating.
template <class Options>
Command WithOptions(Command command, const OptionTable<Options>& table,
                    void (*run)(Io&, const Options&)) {
  command.options = table.Declared();
  command.action = [&table, run](Io& io, const ParseContext& context) {
    run(io, table.Fill(context.Values(), context.Args()));
  };
  return command;
}

}  // namespace clarid::cmdline
