// Quoting of a text for error messages: double quotes around it, with quotes,
// backslashes and control characters escaped by a backslash.
#pragma once

#include <string>
#include <string_view>

namespace clarid::transport {

std::string Quote(std::string_view text);

}  // namespace clarid::transport
