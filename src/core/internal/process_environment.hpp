// The process's own environment, in the form every getenv of a world takes: none when
// the variable is not set. Inline, so that the program's main may hand it on too.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace clarid::core_internal {

inline std::optional<std::string> ProcessEnvironment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace clarid::core_internal
