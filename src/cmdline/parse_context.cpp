/*
 * Keeps each option's value as a variant under its long name. The constructor stores a default of
 * the right type per option, Set replaces it and notes the name, and the three typed readers share
 * valueOr.
 */
#include "cmdline/parse_context.hpp"

namespace clarid::cmdline {

OptionValues::OptionValues(const std::vector<Option>& options) {
  for (const Option& option : options) {
    switch (option.kind) {
      case OptionKind::kSwitch:
        values_[option.name] = false;
        break;
      case OptionKind::kInteger:
        values_[option.name] = option.default_integer;
        break;
      case OptionKind::kText:
        values_[option.name] = option.default_text;
        break;
    }
  }
}

void OptionValues::Set(const std::string& name, OptionValue value) {
  values_[name] = std::move(value);
  // Recorded apart because values_ also holds defaults: an option explicitly given as 0 with a
  // default of 0 could not be told from one left out.
  set_.insert(name);
}

bool OptionValues::IsSet(std::string_view name) const { return set_.contains(name); }

namespace {
template <class T>
T valueOr(const std::map<std::string, OptionValue, std::less<>>& values, std::string_view name) {
  auto it = values.find(name);
  if (it == values.end()) return T{};
  // get_if gives null when another type is stored, so a mismatch falls through to T{} and nothing
  // is thrown.
  if (const T* value = std::get_if<T>(&it->second)) return *value;
  return T{};
}
}  // namespace

bool OptionValues::Switch(std::string_view name) const { return valueOr<bool>(values_, name); }

std::int64_t OptionValues::Integer(std::string_view name) const {
  return valueOr<std::int64_t>(values_, name);
}

std::string OptionValues::Text(std::string_view name) const {
  return valueOr<std::string>(values_, name);
}

}  // namespace clarid::cmdline
