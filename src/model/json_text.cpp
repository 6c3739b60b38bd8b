// The raw text of array elements, found by the JSON grammar's structure alone: strings
// (with their escapes), nesting, and the tokens between. Decoding has already judged the
// same text, so this only has to find where each element begins and ends.
#include <optional>

#include <clarid/model/json_codec.hpp>
#include "core/internal/ascii.hpp"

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
  Scanner scanner(document);
  if (!scanner.Take('{')) return malformed();
  std::optional<std::string_view> exact;
  std::optional<std::string_view> folded;
  if (!scanner.At('}')) {
    do {
      const auto name = scanner.String();
      if (!name || !scanner.Take(':')) return malformed();
      const auto value = scanner.Value();
      if (!value) return malformed();
      if (*name == key && !exact) exact = value;
      if (internal::EqualsIgnoringCase(*name, key) && !folded) folded = value;
    } while (scanner.Take(','));
  }
  if (!scanner.Take('}')) return malformed();
  const std::optional<std::string_view> array = exact ? exact : folded;
  std::vector<std::string> elements;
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
