#include "command/initialize/prompt.hpp"

#include <cerrno>
#include <optional>

#include "core/internal/system_error.hpp"

namespace clarid::command {

namespace {

bool isUnicodeSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The code point encoded at text[pos] and its length in bytes; nullopt for a byte that
// starts no well-formed sequence (such bytes are never white space).
struct CodePoint {
  char32_t value;
  std::size_t length;
};

std::optional<CodePoint> decodeAt(std::string_view text, std::size_t pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos);
  if (lead < 0x80) return CodePoint{lead, 1};
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || pos + length > text.size()) return std::nullopt;
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  return CodePoint{value, length};
}

}  // namespace

std::string TrimSpace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    auto cp = decodeAt(text, begin);
    if (!cp || !isUnicodeSpace(cp->value)) break;
    begin += cp->length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // The last sequence starts at most three continuation bytes before the end.
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
      --start;
    }
    auto cp = decodeAt(text, start);
    if (!cp || start + cp->length != end || !isUnicodeSpace(cp->value)) break;
    end = start;
  }
  return std::string(text.substr(begin, end - begin));
}

Result<std::string> LineReader::Next() {
  std::string line;
  errno = 0;
  const TextInput::Line read = in_.ReadLine(line);
  if (read == TextInput::Line::kFailed) {
    int cause = errno;
    if (cause != 0) return Fail("read standard input: " + core_internal::SystemReason(cause));
    return Fail(ErrEOF());
  }
  // Only a line with its line feed counts: what there was of an unfinished one is dropped.
  if (read == TextInput::Line::kEnded) return Fail(ErrEOF());
  return line;
}

std::string inputString(Io& io, LineReader& lines, std::string_view prompt) {
  io.out << prompt;
  io.out.flush();
  auto line = lines.Next();
  if (!line) Exit1With(io, line.error());
  return TrimSpace(*line);
}

void hr(Io& io) { PrintLine(io.out); }

}  // namespace clarid::command
