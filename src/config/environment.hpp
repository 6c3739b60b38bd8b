// The values that the environment may give in place of the file's: for containers and
// secrets managers, and so that a token need not stand in the process list.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "utils/io.hpp"

namespace clarid::config {

inline constexpr std::string_view kUrlVariable = "CLARID_URL";
inline constexpr std::string_view kTokenVariable = "CLARID_TOKEN";
inline constexpr std::string_view kClientTokenVariable = "CLARID_CLIENT_TOKEN";

// The variable's value when it is set and not empty; a variable set but empty counts
// as unset.
inline std::optional<std::string> FromEnvironment(Io& io, std::string_view name) {
  std::optional<std::string> value = io.getenv(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

}  // namespace clarid::config
