/*
 * Makes text printable by escaping control characters and bytes that are not valid UTF-8, while
 * other characters pass through whole. One loop serves both public functions: it decodes a
 * character at the front, appends it or its escape, and moves on by its length. The two differ in
 * whether quotes and backslashes are escaped and the result is enclosed in quotes.
 */
#include <clarid/core/quote.hpp>

#include <cstdint>
#include <cstdio>

namespace clarid {

namespace {

// Length of the UTF-8 sequence at the front of `text` and its code point, or 0 when
// the bytes there are not a valid, shortest-form sequence.
std::size_t decodeUtf8(std::string_view text, char32_t& code_point) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  // The text must not be empty; appendEscaped's loop sees to that.
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, min = 0x80, code_point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, min = 0x800, code_point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, min = 0x10000, code_point = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 starts with 3 and gives 3 * 64 + 41 = 233,
    // U+00E9.
    code_point = (code_point << 6) | (byte(i) & 0x3F);
  }
  // A value below min was encoded longer than needed: C0 80 decodes to 0, under the 0x80 that two
  // bytes require.
  if (code_point < min || code_point > 0x10FFFF) return 0;
  // Surrogates are halves of UTF-16 pairs and not characters of their own.
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return 0;
  return length;
}

void appendHex(std::string& out, const char* format, unsigned value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, format, value);
  out += buffer;
}

// Appends `text` with its control characters and stray bytes escaped; quotes and
// backslashes too when `quoted`, so that the result reads back unambiguously.
void appendEscaped(std::string& out, std::string_view text, bool quoted) {
  while (!text.empty()) {
    char32_t code_point = 0;
    const std::size_t length = decodeUtf8(text, code_point);
    // Only one byte is consumed, so decoding resumes at the next one and a valid character after a
    // stray byte survives.
    if (length == 0) {
      appendHex(out, "\\x%02x", static_cast<std::uint8_t>(text[0]));
      text.remove_prefix(1);
      continue;
    }
    // Handled ahead of the switch, whose cases for these two characters would add a backslash.
    if (!quoted && (code_point == '"' || code_point == '\\')) {
      out += text.front();
      text.remove_prefix(1);
      continue;
    }
    switch (code_point) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\a':
        out += "\\a";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\v':
        out += "\\v";
        break;
      default:
        if (code_point < 0x20 || code_point == 0x7F) {
          appendHex(out, "\\x%02x", static_cast<unsigned>(code_point));
        } else if (code_point >= 0x80 && code_point < 0xA0) {
          appendHex(out, "\\u%04x", static_cast<unsigned>(code_point));
        } else {
          out.append(text.substr(0, length));
        }
    }
    text.remove_prefix(length);
  }
}

}  // namespace

std::string Quote(std::string_view text) {
  std::string out = "\"";
  appendEscaped(out, text, true);
  out += '"';
  return out;
}

std::string EscapeControls(std::string_view text) {
  std::string out;
  appendEscaped(out, text, false);
  return out;
}

}  // namespace clarid
