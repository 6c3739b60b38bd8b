#include "config/file_form.hpp"

#include <boost/json/basic_parser_impl.hpp>
#include <exception>
#include <optional>

namespace clarid::config {

namespace json = boost::json;

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence that starts at `at`, or 0 when the
// byte there starts none (overlong forms, surrogates and values past U+10FFFF included).
std::size_t sequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const std::size_t left = text.size() - at;
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (left < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!isContinuation(byte(i))) return 0;
  }
  return length;
}

// Every byte that is not part of well-formed UTF-8 becomes one U+FFFD.
std::string withValidUtf8(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = sequenceLength(text, at);
    if (length == 0) {
      valid += kReplacementCharacter;
      ++at;
    } else {
      valid += text.substr(at, length);
      at += length;
    }
  }
  return valid;
}

// The two-character escapes of JSON; nullptr for every other byte.
const char* shortEscape(unsigned char c) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    case '\b':
      return "\\b";
    case '\f':
      return "\\f";
    default:
      return nullptr;
  }
}

void appendQuoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
      if (const char* escape = shortEscape(c)) {
        out += escape;
      } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
      } else {
        out += static_cast<char>(c);
      }
      ++at;
      continue;
    }
    const std::size_t length = sequenceLength(text, at);
    const std::string_view sequence = text.substr(at, length);
    if (length == 0) {
      out += "\\ufffd";
      ++at;
      continue;
    }
    if (sequence == "\xE2\x80\xA8") {
      out += "\\u2028";
    } else if (sequence == "\xE2\x80\xA9") {
      out += "\\u2029";
    } else {
      out += sequence;
    }
    at += length;
  }
  out += '"';
}

// Case-insensitive equality of a key with one of our lower-case ASCII names. Besides
// ASCII, only KELVIN SIGN (U+212A) folds to one of their letters ("k").
bool equalFold(std::string_view key, std::string_view name) {
  std::size_t at = 0;
  for (const char wanted : name) {
    if (at >= key.size()) return false;
    if (wanted == 'k' && key.substr(at, 3) == "\xE2\x84\xAA") {
      at += 3;
      continue;
    }
    const char c = key[at];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != wanted) return false;
    ++at;
  }
  return at == key.size();
}

// The events of the parser mapped to the record. Nesting is counted so that only the
// members of the top-level object reach the record; everything deeper is skipped.
class RecordHandler {
 public:
  static constexpr std::size_t max_array_size = std::size_t(-1);
  static constexpr std::size_t max_object_size = std::size_t(-1);
  static constexpr std::size_t max_string_size = std::size_t(-1);
  static constexpr std::size_t max_key_size = std::size_t(-1);

  explicit RecordHandler(Config& record) : record_(record) {}

  // The first value that does not fit the record; reported only when the input as a
  // whole is well-formed, because a syntax error is the more useful message.
  const std::optional<std::string>& mismatch() const { return mismatch_; }

  bool on_document_begin(json::error_code&) { return true; }
  bool on_document_end(json::error_code&) { return true; }
  bool on_array_begin(json::error_code&) { return enter("an array"); }
  bool on_array_end(std::size_t, json::error_code&) { return leave(); }
  bool on_object_begin(json::error_code&) { return enter("an object"); }
  bool on_object_end(std::size_t, json::error_code&) { return leave(); }
  bool on_string_part(json::string_view part, std::size_t, json::error_code&) {
    if (fillsField()) text_.append(part.data(), part.size());
    return true;
  }
  bool on_string(json::string_view part, std::size_t, json::error_code&) {
    if (fillsField()) {
      text_.append(part.data(), part.size());
      *field_ = withValidUtf8(text_);
      text_.clear();
    }
    return scalar("a string");
  }
  bool on_key_part(json::string_view part, std::size_t, json::error_code&) {
    if (depth_ == 1) key_.append(part.data(), part.size());
    return true;
  }
  bool on_key(json::string_view part, std::size_t, json::error_code&) {
    if (depth_ == 1) {
      key_.append(part.data(), part.size());
      field_ = fieldFor(key_);
      member_key_ = key_;
      key_.clear();
    }
    return true;
  }
  bool on_number_part(json::string_view, json::error_code&) { return true; }
  bool on_int64(std::int64_t, json::string_view, json::error_code&) { return scalar("a number"); }
  bool on_uint64(std::uint64_t, json::string_view, json::error_code&) { return scalar("a number"); }
  bool on_double(double, json::string_view, json::error_code&) { return scalar("a number"); }
  bool on_bool(bool, json::error_code&) { return scalar("a boolean"); }
  // A null changes nothing, whether it is a member's value or the whole document.
  bool on_null(json::error_code&) {
    if (depth_ == 1) field_ = nullptr;
    return true;
  }
  bool on_comment_part(json::string_view, json::error_code&) { return true; }
  bool on_comment(json::string_view, json::error_code&) { return true; }

 private:
  std::string* fieldFor(std::string_view key) {
    if (key == "token") return &record_.Token;
    if (key == "url") return &record_.URL;
    if (equalFold(key, "token")) return &record_.Token;
    if (equalFold(key, "url")) return &record_.URL;
    return nullptr;
  }

  bool fillsField() const { return depth_ == 1 && field_ != nullptr; }

  // A value other than a container has ended at the current depth.
  bool scalar(std::string_view kind) {
    check(kind);
    if (depth_ == 1) field_ = nullptr;
    return true;
  }

  bool enter(std::string_view kind) {
    check(kind);
    if (depth_ == 0 && kind == "an object") top_is_object_ = true;
    if (depth_ == 1) field_ = nullptr;
    ++depth_;
    return true;
  }

  bool leave() {
    --depth_;
    return true;
  }

  void check(std::string_view kind) {
    if (mismatch_) return;
    if (depth_ == 0 && kind != "an object") {
      mismatch_ = "the file holds " + std::string(kind) + ", not an object";
    } else if (depth_ == 1 && top_is_object_ && field_ != nullptr && kind != "a string") {
      mismatch_ =
          "\"" + withValidUtf8(member_key_) + "\" holds " + std::string(kind) + ", not a string";
    }
  }

  Config& record_;
  std::size_t depth_ = 0;
  bool top_is_object_ = false;
  std::string* field_ = nullptr;  // the field the member at hand fills, if any
  std::string key_;
  std::string member_key_;
  std::string text_;
  std::optional<std::string> mismatch_;
};

bool isJsonWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string EncodeFileForm(const Config& record) {
  std::string form = "{\n  \"token\": ";
  appendQuoted(form, record.Token);
  form += ",\n  \"url\": ";
  appendQuoted(form, record.URL);
  form += "\n}";
  return form;
}

Status DecodeFileForm(const std::function<Result<std::string_view>()>& next_piece,
                      Config& record) try {
  json::parse_options options;
  options.allow_invalid_utf8 = true;  // bad bytes become U+FFFD in the record
  options.max_depth = 10000;          // members we skip may nest deeply
  json::basic_parser<RecordHandler> parser(options, record);
  bool seen_value = false;  // a byte other than white space reached the parser
  std::size_t offset = 0;
  while (!parser.done()) {
    Result<std::string_view> piece = next_piece();
    if (!piece) return Fail(piece.error());
    const bool more = !piece->empty();
    json::error_code error;
    const std::size_t used = parser.write_some(more, piece->data(), piece->size(), error);
    for (std::size_t i = 0; i < used && !seen_value; ++i) {
      seen_value = !isJsonWhitespace((*piece)[i]);
    }
    offset += used;
    if (error == json::error::incomplete) {
      return Fail(seen_value ? MakeError("unexpected EOF") : ErrEOF());
    }
    if (error) return Fail(error.message() + " at offset " + std::to_string(offset));
  }
  if (const auto& mismatch = parser.handler().mismatch()) return Fail(*mismatch);
  return {};
} catch (const std::exception& e) {
  return Fail(std::string(e.what()));
}

}  // namespace clarid::config
