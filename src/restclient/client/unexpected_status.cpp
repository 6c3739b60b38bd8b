#include <clarid/restclient/client/unexpected_status.hpp>

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include <clarid/core/quote.hpp>
#include "restclient/http/internal/abandonable_body.hpp"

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

std::string ReadFirstLine(ByteSource& body) {
  std::array<char, kBodyReadLimit> buffer;
  std::size_t filled = 0;
  std::size_t characters = 0;
  // One character past those shown tells a line that was cut; nothing beyond it is waited for.
  while (filled < buffer.size() && characters <= kBodyShownCharacters) {
    auto read = body.Read(std::span(buffer).subspan(filled));
    if (!read || *read == 0) break;
    const std::string_view piece(buffer.data() + filled, *read);
    filled += *read;
    if (const auto end = piece.find('\n'); end != std::string_view::npos) {
      filled -= piece.size() - end;
      break;
    }
    characters += static_cast<std::size_t>(std::ranges::count_if(
        piece, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  }
  // The rest may be slow or large: its connection is closed rather than drained.
  if (auto* abandonable = dynamic_cast<http_internal::AbandonableBody*>(&body)) {
    abandonable->Abandon();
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
