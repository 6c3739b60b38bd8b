// Base64 (RFC 4648, with padding) for the credentials of Authorization headers; written
// here so that plain http needs no crypto library.
#pragma once

#include <string>
#include <string_view>

namespace clarid::core_internal {

std::string Base64(std::string_view bytes);

}  // namespace clarid::core_internal
