// The double-quoted form of a text with backslash escapes, as error messages show a
// rejected value, a file name or a header value.
#pragma once

#include <string>
#include <string_view>

namespace clarid {

// Printable characters stay as they are; quotes, backslashes, control characters and
// bytes that are not UTF-8 are escaped.
std::string Quote(std::string_view text);

}  // namespace clarid
