// What the command-line layer hands to an action: the positional words and the
// option values of its command, by long name.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cmdline/option.hpp"

namespace clarid::cmdline {

struct App;

using OptionValue = std::variant<bool, std::int64_t, std::string>;

// Every declared option has a value: its default until the words set it.
class OptionValues {
 public:
  OptionValues() = default;
  explicit OptionValues(const std::vector<Option>& options);

  void Set(const std::string& name, OptionValue value);
  // Whether the words set the option (a default does not count).
  bool IsSet(std::string_view name) const;

  // A name that was not declared, or an option of another kind, reads as the zero value.
  bool Switch(std::string_view name) const;
  std::int64_t Integer(std::string_view name) const;
  std::string Text(std::string_view name) const;

 private:
  std::map<std::string, OptionValue, std::less<>> values_;
  std::set<std::string, std::less<>> set_;
};

class ParseContext {
 public:
  // `app` may be null for an action run outside an application (tests of one command).
  ParseContext(OptionValues values, std::vector<std::string> args, const App* app = nullptr,
               std::string program = "")
      : app_(app),
        program_(std::move(program)),
        values_(std::move(values)),
        args_(std::move(args)) {}

  const App* Application() const { return app_; }
  // The file name of the program as it was started, such as "clarid".
  const std::string& Program() const { return program_; }
  const std::vector<std::string>& Args() const { return args_; }
  const OptionValues& Values() const { return values_; }

  bool IsSet(std::string_view name) const { return values_.IsSet(name); }
  bool Bool(std::string_view name) const { return values_.Switch(name); }
  std::int64_t Int(std::string_view name) const { return values_.Integer(name); }
  std::string String(std::string_view name) const { return values_.Text(name); }

 private:
  const App* app_;
  std::string program_;
  OptionValues values_;
  std::vector<std::string> args_;
};

}  // namespace clarid::cmdline
