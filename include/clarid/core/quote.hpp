/// @file
/// The double-quoted form of a text with backslash escapes, as error messages show a
/// rejected value, a file name or a header value.
#pragma once

#include <string>
#include <string_view>

#include <clarid/export.hpp>

namespace clarid {

/// The text in double quotes. Printable characters stay as they are; quotes, backslashes, control
/// characters and bytes that are not UTF-8 are escaped.
CLARID_EXPORT std::string Quote(std::string_view text);

/// The same escapes without the quotes, and with quotes and backslashes as they are: for
/// showing a text that others wrote (a server's answer) on one line of ours.
CLARID_EXPORT std::string EscapeControls(std::string_view text);

}  // namespace clarid
