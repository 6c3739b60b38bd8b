// The authority of an address after RFC 3986: user information, host and port. One
// rule for the address parser and the HTTP client, so that what one takes for the host
// the other does too.
#pragma once

#include <string_view>

#include <clarid/core/error_value.hpp>

namespace clarid::core_internal {

struct AuthorityParts {
  std::string_view user_info;  // before the last "@", without it
  bool has_user_info = false;
  std::string_view host;  // an IP literal keeps its brackets
  std::string_view port;  // digits only; empty when absent or after a bare ":"
  bool has_port = false;  // a ":" followed the host
};

// Splits an authority as typed. The host is an IP literal in brackets (IPv6 or
// IPvFuture), or a registered name or IPv4 address made of unreserved characters,
// sub-delimiters and percent escapes; the port is digits only. Anything else is
// refused with a reason such as `invalid port ":8O80" after host`.
Result<AuthorityParts> SplitAuthority(std::string_view authority);

}  // namespace clarid::core_internal
