// Reading option values from words (signed 64-bit integers and truth values), and words
// joined into one text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <clarid/core/error_value.hpp>

namespace clarid::cmdline {

// An optional sign, then decimal digits, "0x" and hexadecimal digits, or a leading "0"
// and octal digits. Fails with "parse error" or "value out of range".
Result<std::int64_t> ParseInteger(std::string_view word);

// "1", "t", "T", "true", "TRUE", "True" and their "0", "f", "F", "false", "FALSE",
// "False" counterparts; anything else fails with "parse error".
Result<bool> ParseTruth(std::string_view word);

// The words with `separator` between every two of them, empty words too: the message of
// `push "" b` is " b". (Names in help screens are never empty, so they read the same.)
std::string JoinWords(const std::vector<std::string>& words, std::string_view separator);

}  // namespace clarid::cmdline
