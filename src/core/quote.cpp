#include <clarid/core/quote.hpp>

#include <cstdint>
#include <cstdio>

#include "core/internal/utf8.hpp"

namespace clarid {

namespace {

void appendHex(std::string& out, const char* format, unsigned value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, format, value);
  out += buffer;
}

// Appends `text` with its control characters and stray bytes escaped; quotes and
// backslashes too when `quoted`, so that the result reads back unambiguously.
void appendEscaped(std::string& out, std::string_view text, bool quoted) {
  while (!text.empty()) {
    const auto [code_point, length] = core_internal::DecodeUtf8(text);
    if (length == 0) {
      appendHex(out, "\\x%02x", static_cast<std::uint8_t>(text[0]));
      text.remove_prefix(1);
      continue;
    }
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
