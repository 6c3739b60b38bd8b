// An environment of a test's own, for the getenv of the options that take one.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace clarid::testsupport {

using Environment = std::function<std::optional<std::string>(std::string_view)>;

// Only these variables are set.
inline Environment EnvironmentOf(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
    const auto found = variables.find(std::string(name));
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

}  // namespace clarid::testsupport
