/*
 * Turns an answer with an unlisted status into one readable line. ReadFirstLine takes a bounded
 * piece of the body, and Error joins the reason phrase with a shortened, escaped form of the
 * stored line.
 */
#include <clarid/restclient/client/unexpected_status.hpp>

#include <array>
#include <span>
#include <string_view>

#include <clarid/core/quote.hpp>

namespace clarid::client {

namespace {

// The first `count` characters of UTF-8 text (a stray byte counts as one), and whether
// anything was left out.
std::string_view firstCharacters(std::string_view text, std::size_t count, bool& cut) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool continues = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    // The cut falls where the character after the last allowed one starts, so no UTF-8 sequence is
    // split: "abc" with a count of 2 stops at index 2 and gives "ab".
    if (!continues && characters++ == count) {
      cut = true;
      return text.substr(0, i);
    }
  }
  cut = false;
  return text;
}

// The status text is "404 Not Found": the phrase is what follows the code.
std::string_view reasonPhrase(std::string_view status_text, std::int64_t code) {
  const std::string digits = std::to_string(code);
  if (status_text.starts_with(digits)) status_text.remove_prefix(digits.size());
  if (status_text.starts_with(' ')) status_text.remove_prefix(1);
  return status_text;
}

}  // namespace

// A failed read ends the line like the end of the body does, and what arrived before it is kept.
std::string ReadFirstLine(ByteSource& body) {
  std::string line;
  std::array<char, kBodyReadLimit> buffer;
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    auto read = body.Read(std::span(buffer).subspan(filled));
    if (!read || *read == 0) break;
    const std::string_view piece(buffer.data() + filled, *read);
    filled += *read;
    if (const auto end = piece.find('\n'); end != std::string_view::npos) {
      // The newline's index is relative to the latest piece: 5 bytes, then 8 with the newline at
      // 3, give 13 - 8 + 3 = 8 characters.
      return std::string(buffer.data(), filled - piece.size() + end);
    }
  }
  return std::string(buffer.data(), filled);
}

std::string UnexpectedStatusError::Error() const {
  std::string said = Response ? EscapeControls(reasonPhrase(Response->status_text, Code)) : "";
  std::string_view line = BodyLine;
  if (line.ends_with('\r')) line.remove_suffix(1);
  bool cut = false;
  // Shortening comes before escaping, so an escape sequence is never cut in half.
  line = firstCharacters(line, kBodyShownCharacters, cut);
  if (!line.empty()) {
    if (!said.empty()) said += ": ";
    said += EscapeControls(line) + (cut ? "..." : "");
  }
  if (said.empty()) said = "no reason phrase and an empty body";
  return OperationName + " (status " + std::to_string(Code) + "): " + said;
}

}  // namespace clarid::client
