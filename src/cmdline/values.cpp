/*
 * Turns words into integers and truth values, reporting bad input through the Result, and joins
 * words into one text. ParseInteger takes off the sign, lets the prefix choose the base, checks
 * all digits and only then adds them up as an unsigned magnitude.
 */
#include "cmdline/values.hpp"

#include <array>
#include <limits>

namespace clarid::cmdline {

namespace {

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Above every base in use, so the one comparison with the base refuses both non-digits and
  // digits too large for it.
  return 99;
}

}  // namespace

Result<std::int64_t> ParseInteger(std::string_view word) {
  bool negative = false;
  if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
    negative = word.front() == '-';
    word.remove_prefix(1);
  }
  unsigned base = 10;
  // "0x" alone leaves no digits and fails below, while a single "0" is too short for either prefix
  // and stays decimal. "010" reads as 8, and "08" fails.
  if (word.size() >= 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    base = 16;
    word.remove_prefix(2);
  } else if (word.size() >= 2 && word[0] == '0') {
    base = 8;
    word.remove_prefix(1);
  }
  if (word.empty()) return Fail("parse error");
  // Checked in a pass of its own, so a word that is both too long and malformed gives "parse
  // error", not "value out of range".
  for (char c : word) {
    if (static_cast<unsigned>(digitValue(c)) >= base) return Fail("parse error");
  }
  // The magnitude may reach 2^63 for the most negative value.
  const std::uint64_t limit =
      negative ? std::uint64_t{1} << 63
               : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t magnitude = 0;
  for (char c : word) {
    const auto digit = static_cast<std::uint64_t>(digitValue(c));
    // Tested before multiplying, so the magnitude cannot pass the limit. For a positive decimal
    // word at 922337203685477580, a next digit 7 still fits and 8 is refused.
    if (magnitude > (limit - digit) / base) return Fail("value out of range");
    magnitude = magnitude * base + digit;
  }
  // Negated while unsigned, since 2^63 has no positive signed counterpart to negate.
  if (negative) return static_cast<std::int64_t>(0 - magnitude);
  return static_cast<std::int64_t>(magnitude);
}

Result<bool> ParseTruth(std::string_view word) {
  static constexpr std::array<std::string_view, 6> kOn{"1", "t", "T", "true", "TRUE", "True"};
  static constexpr std::array<std::string_view, 6> kOff{"0", "f", "F", "false", "FALSE", "False"};
  for (std::string_view on : kOn) {
    if (word == on) return true;
  }
  for (std::string_view off : kOff) {
    if (word == off) return false;
  }
  return Fail("parse error");
}

std::string JoinWords(const std::vector<std::string>& words, std::string_view separator) {
  std::string joined;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) joined += separator;
    joined += words[i];
  }
  return joined;
}

}  // namespace clarid::cmdline
