// The options a command declares: one table entry per option, read by the parser
// and by the help screens alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace clarid::cmdline {

enum class OptionKind { kSwitch, kInteger, kText };

struct Option {
  std::string name;        // long name, also the key of its value in the parse context
  std::string short_name;  // empty when there is none
  OptionKind kind = OptionKind::kSwitch;
  std::string usage;
  std::int64_t default_integer = 0;
  std::string default_text;
  // An integer option that stays unset unless given has no default worth showing.
  bool shows_default = true;
};

inline Option SwitchOption(std::string name, std::string short_name, std::string usage) {
  return Option{
      std::move(name), std::move(short_name), OptionKind::kSwitch, std::move(usage), 0, ""};
}

inline Option IntegerOption(std::string name, std::string short_name, std::string usage,
                            std::int64_t default_value = 0) {
  return Option{std::move(name),  std::move(short_name), OptionKind::kInteger,
                std::move(usage), default_value,         ""};
}

inline Option TextOption(std::string name, std::string short_name, std::string usage,
                         std::string default_value = "") {
  return Option{
      std::move(name),         std::move(short_name), OptionKind::kText, std::move(usage), 0,
      std::move(default_value)};
}

// The names an option answers to: the long name, then the short one if any.
inline std::vector<std::string> NamesOf(const Option& option) {
  std::vector<std::string> names{option.name};
  if (!option.short_name.empty()) names.push_back(option.short_name);
  return names;
}

}  // namespace clarid::cmdline
