// The headers that carry a caller's credentials: written by the authentication writers,
// dropped on a redirect to another origin, masked in the transport's debug dump.
#pragma once

#include <string_view>

#include "core/internal/ascii.hpp"

namespace clarid::http_internal {

inline constexpr std::string_view kTokenHeader = "X-Clarid-Key";
inline constexpr std::string_view kAuthorizationHeader = "Authorization";
inline constexpr std::string_view kCredentialHeaders[] = {kTokenHeader, kAuthorizationHeader};

// Matched without regard to case, as the server matches header names.
constexpr bool IsCredentialHeader(std::string_view name) {
  for (const std::string_view credential : kCredentialHeaders) {
    if (core_internal::EqualsIgnoringCase(name, credential)) return true;
  }
  return false;
}

}  // namespace clarid::http_internal
