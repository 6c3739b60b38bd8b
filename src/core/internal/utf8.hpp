// UTF-8 as every layer reads it: only well-formed sequences (RFC 3629), so an overlong
// form, a surrogate, a code point above U+10FFFF, a stray continuation byte or a cut
// sequence is no character. Inline, so that the program's own code may use it too.
#pragma once

#include <cstddef>
#include <string_view>

namespace clarid::core_internal {

struct Utf8Sequence {
  char32_t code_point = 0;
  std::size_t length = 0;  // 1 to 4 bytes; 0 when the text starts with no character
};

// The character at the start of `text`; length 0 when the text is empty or starts with a
// byte that begins no well-formed sequence.
constexpr Utf8Sequence DecodeUtf8(std::string_view text) {
  if (text.empty()) return {};
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return {};
  }
  if (text.size() < length || at(1) < low || at(1) > high) return {};
  char32_t code_point = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (i > 1 && (at(i) & 0xC0) != 0x80) return {};
    code_point = (code_point << 6) | (at(i) & 0x3F);
  }
  return {code_point, length};
}

}  // namespace clarid::core_internal
