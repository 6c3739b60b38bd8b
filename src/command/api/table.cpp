#include "command/api/table.hpp"

#include <algorithm>

namespace clarid::command::api {

namespace {

constexpr std::size_t kGap = 2;
constexpr std::size_t kNarrowest = 10;  // a cut column keeps at least this much

bool continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Characters, not bytes: a UTF-8 sequence counts once.
std::size_t lengthOf(const std::string& text) {
  return static_cast<std::size_t>(
      std::ranges::count_if(text, [](char c) { return !continues(c); }));
}

std::string shown(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\t' || c == '\r') {
      c = ' ';
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      c = '?';
    }
  }
  return text;
}

// At most `room` characters, the last of them "…" when something was cut.
std::string cut(const std::string& text, std::size_t room) {
  if (lengthOf(text) <= room) return text;
  std::size_t kept = 0;
  std::size_t at = 0;
  while (at < text.size() && kept + 1 < room) {
    ++at;
    while (at < text.size() && continues(text[at])) ++at;
    ++kept;
  }
  return text.substr(0, at) + "\u2026";
}

}  // namespace

void Table::Print(TextOutput& out, std::optional<std::size_t> width) const {
  std::vector<std::vector<std::string>> lines;
  lines.reserve(rows_.size() + 1);
  lines.push_back(header_);
  for (const auto& row : rows_) lines.push_back(row);
  for (auto& line : lines) {
    line.resize(header_.size());
    for (std::string& cell : line) cell = shown(std::move(cell));
  }
  std::vector<std::size_t> widths(header_.size(), 0);
  for (const auto& line : lines) {
    for (std::size_t i = 0; i < line.size(); ++i)
      widths[i] = std::max(widths[i], lengthOf(line[i]));
  }
  std::optional<std::size_t> last_room;
  if (width && !widths.empty()) {
    std::size_t before_last = 0;
    for (std::size_t i = 0; i + 1 < widths.size(); ++i) before_last += widths[i] + kGap;
    last_room = *width > before_last + kNarrowest ? *width - before_last : kNarrowest;
  }
  for (const auto& line : lines) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (i + 1 == line.size()) {
        text += last_room ? cut(line[i], *last_room) : line[i];
      } else {
        text += line[i];
        text.append(widths[i] - lengthOf(line[i]) + kGap, ' ');
      }
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out << text << '\n';
  }
  out.flush();
}

}  // namespace clarid::command::api
