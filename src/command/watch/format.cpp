#include "command/watch/format.hpp"

#include <ctime>
#include <string_view>

#include <clarid/model/json_codec.hpp>

namespace clarid::command::watch {

namespace {

// The width of the time column and the blanks after it.
constexpr std::string_view kIndent = "                     ";

// C0 controls but the tab, DEL, and the C1 controls (U+0080 to U+009F, which some
// terminals read as escape sequences) become '?'.
void appendVisible(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        out += '?';
        ++i;
        continue;
      }
    }
    out += (byte < 0x20 && byte != '\t') || byte == 0x7F ? '?' : text[i];
  }
}

// Each line of the text, the later ones indented; "\r\n" counts as one line break and
// line breaks at the end are left out.
void appendLines(std::string& out, std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  bool first = true;
  while (true) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!first) {
      out += '\n';
      out += kIndent;
    }
    appendVisible(out, line);
    first = false;
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

std::string_view CutAtCharacter(std::string_view text, std::size_t most) {
  if (text.size() <= most) return text;
  std::size_t end = most;
  // Back over continuation bytes to the start of the character that would be split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string LocalTime(const model::DateTime& date) {
  const std::time_t when = static_cast<std::time_t>(date.Unix());
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) return "0000-00-00 00:00:00";
  char text[64];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(text, length);
}

std::string MessageLine(const model::Message& message) {
  std::string line = LocalTime(message.Date);
  line += "  [app " + std::to_string(message.ApplicationID) + "] ";
  if (!message.Title.empty()) {
    appendVisible(line, message.Title);
    line += ": ";
  }
  appendLines(line, message.Message);
  line += '\n';
  return line;
}

Result<std::string> MessageJSONLine(const model::Message& message) {
  auto encoded = model::EncodeJSON(message);
  if (!encoded) return encoded;
  *encoded += '\n';
  return encoded;
}

Result<std::string> RecordLine(const Received& received) {
  if (received.record.empty()) return MessageJSONLine(received.message);
  return received.record + '\n';
}

}  // namespace clarid::command::watch
