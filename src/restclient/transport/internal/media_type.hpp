// Parsing of a "Content-Type" value into its media type.
#pragma once

#include <string>
#include <string_view>

#include <clarid/core/error_value.hpp>

namespace clarid::transport_internal {

// The media type of a header value, type and subtype lower-cased, parameters such as
// the charset checked and dropped. Errors read like "mime: no media type".
Result<std::string> ParseMediaType(std::string_view value);

}  // namespace clarid::transport_internal
