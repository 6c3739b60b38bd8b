// The raw text of array elements, found by the JSON grammar's structure alone: strings
// (with their escapes), nesting, and the tokens between. Decoding has already judged the
// same text, so this only has to find where each element begins and ends.
#include <cctype>
#include <optional>

#include <clarid/model/json_codec.hpp>
#include "model/internal/key_match.hpp"

namespace clarid::model {

namespace {

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  void SkipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  bool Take(char expected) {
    SkipSpace();
    if (at_ >= text_.size() || text_[at_] != expected) return false;
    ++at_;
    return true;
  }

  bool AtEnd() const { return at_ >= text_.size(); }

  bool Literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool At(char expected) {
    SkipSpace();
    return at_ < text_.size() && text_[at_] == expected;
  }

  // The text of the string starting here, without its quotes and escapes left as written.
  std::optional<std::string_view> String() {
    SkipSpace();
    if (at_ >= text_.size() || text_[at_] != '"') return std::nullopt;
    const std::size_t start = ++at_;
    while (at_ < text_.size() && text_[at_] != '"') at_ += text_[at_] == '\\' ? 2 : 1;
    if (at_ >= text_.size()) return std::nullopt;
    return text_.substr(start, at_++ - start);
  }

  // The whole value starting here, as written.
  std::optional<std::string_view> Value() {
    SkipSpace();
    const std::size_t start = at_;
    if (at_ >= text_.size()) return std::nullopt;
    const char first = text_[at_];
    if (first == '"') {
      if (!String()) return std::nullopt;
    } else if (first == '{' || first == '[') {
      const char close = first == '{' ? '}' : ']';
      ++at_;
      if (!At(close)) {
        do {
          if (first == '{' && (!String() || !Take(':'))) return std::nullopt;
          if (!Value()) return std::nullopt;
        } while (Take(','));
      }
      if (!Take(close)) return std::nullopt;
    } else {
      while (at_ < text_.size() &&
             std::string_view(",]} \t\n\r").find(text_[at_]) == std::string_view::npos) {
        ++at_;
      }
      if (at_ == start) return std::nullopt;
    }
    return text_.substr(start, at_ - start);
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// A key as JSON spells it, its escapes read: "\u006dessages" is "messages".
std::string keyText(std::string_view raw) {
  std::string key;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\' || i + 1 >= raw.size()) {
      key += raw[i];
      continue;
    }
    const char escaped = raw[++i];
    if (escaped != 'u' || i + 4 >= raw.size()) {
      constexpr std::string_view kFrom = "bfnrt", kTo = "\b\f\n\r\t";
      const auto at = kFrom.find(escaped);
      key += at == std::string_view::npos ? escaped : kTo[at];
      continue;
    }
    unsigned code = 0;
    for (int digit = 0; digit < 4; ++digit) {
      const char c = raw[++i];
      code = code * 16 +
             static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                       ? c - '0'
                                       : (std::tolower(static_cast<unsigned char>(c)) - 'a' + 10));
    }
    // Enough for the keys of records, which are ASCII; others only need to stay unequal.
    if (code < 0x80) {
      key += static_cast<char>(code);
    } else if (code < 0x800) {
      key += static_cast<char>(0xC0 | (code >> 6));
      key += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      key += static_cast<char>(0xE0 | (code >> 12));
      key += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      key += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return key;
}

}  // namespace

std::string OneLineJSON(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c != '\n' && c != '\r') out += c;
  }
  return out;
}

Result<std::vector<std::string>> ArrayElementsAsSent(std::string_view document,
                                                     std::string_view key) {
  const auto malformed = [] { return Fail("json: the answer is no object of the expected form"); };
  std::vector<std::string> elements;
  Scanner scanner(document);
  // As decoding has it: no value at all, or null, is an empty page.
  scanner.SkipSpace();
  if (scanner.AtEnd() || scanner.Literal("null")) return elements;
  if (!scanner.Take('{')) return malformed();
  // Each key that matches overwrites the member, as it does a decoded record's field.
  std::optional<std::string_view> array;
  if (!scanner.At('}')) {
    do {
      const auto name = scanner.String();
      if (!name || !scanner.Take(':')) return malformed();
      const auto value = scanner.Value();
      if (!value) return malformed();
      const std::string text = keyText(*name);
      if (text == key || model_internal::EqualFoldASCII(text, key)) array = value;
    } while (scanner.Take(','));
  }
  if (!scanner.Take('}')) return malformed();
  if (!array || array->front() != '[') return elements;
  Scanner inside(*array);
  inside.Take('[');
  if (inside.At(']')) return elements;
  do {
    const auto element = inside.Value();
    if (!element) return malformed();
    elements.push_back(OneLineJSON(*element));
  } while (inside.Take(','));
  return elements;
}

}  // namespace clarid::model
