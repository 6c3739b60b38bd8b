#include "command/initialize/prompt.hpp"

#include <cerrno>
#include <optional>

#include "core/internal/system_error.hpp"
#include "core/internal/utf8.hpp"

namespace clarid::command {

namespace {

bool isUnicodeSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::string TrimSpace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto character = core_internal::DecodeUtf8(text.substr(begin));
    if (character.length == 0 || !isUnicodeSpace(character.code_point)) break;
    begin += character.length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // The last sequence starts at most three continuation bytes before the end.
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
      --start;
    }
    const auto character = core_internal::DecodeUtf8(text.substr(start));
    if (character.length == 0 || start + character.length != end ||
        !isUnicodeSpace(character.code_point)) {
      break;
    }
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
