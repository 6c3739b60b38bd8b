// Reading option values from words: signed 64-bit integers and truth values.
#pragma once

#include <cstdint>
#include <string_view>

#include <clarid/core/error_value.hpp>

namespace clarid::cmdline {

// An optional sign, then decimal digits, "0x" and hexadecimal digits, or a leading "0"
// and octal digits. Fails with "parse error" or "value out of range".
Result<std::int64_t> ParseInteger(std::string_view word);

// "1", "t", "T", "true", "TRUE", "True" and their "0", "f", "F", "false", "FALSE",
// "False" counterparts; anything else fails with "parse error".
Result<bool> ParseTruth(std::string_view word);

}  // namespace clarid::cmdline
