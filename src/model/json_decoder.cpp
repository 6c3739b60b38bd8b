// The JSON decoder: Boost.JSON's incremental parser fed piece by piece from the
// body, its events mapped onto the field tables. It stops with the first complete
// value, so a body is never read past the piece in which that value ends.
#include <algorithm>
#include <array>
#include <boost/container/small_vector.hpp>
#include <boost/json/basic_parser_impl.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <clarid/model/json_codec.hpp>
#include "core/internal/utf8.hpp"
#include "model/internal/json_text.hpp"
#include "model/internal/key_match.hpp"
#include "model/internal/utf8.hpp"

namespace clarid::model {
using namespace model_internal;
}

namespace clarid::model::detail {
namespace {

namespace json = boost::json;

// The parser descends recursively; deeper input is refused rather than overflowing
// the stack. Records nest three levels, so this only bounds values that are skipped.
constexpr std::size_t kMaxDepth = 10000;
// Half of the parser's own buffer for unescaped strings (4096 bytes): Boost.JSON 1.81
// writes one byte past that buffer when a piece of its full size holds invalid UTF-8
// followed by an escape, which hostile input can arrange. Smaller pieces never fill it.
// The pieces stay halved with later releases too, where the fault is unchecked: pieces
// of 2 KiB cost no more than a few more calls of the parser.
constexpr std::size_t kPieceSize = 2048;

class Decoder {
 public:
  static constexpr std::size_t max_array_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_object_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_string_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_key_size = static_cast<std::size_t>(-1);

  Decoder(const TypeInfo& root, void* target) : root_(root), target_(target) {}

  bool on_document_begin(json::error_code&) { return true; }
  bool on_document_end(json::error_code&) { return true; }

  bool on_object_begin(json::error_code& ec) {
    if (Capturing()) return CaptureOpen('{');
    if (BeginSkipped()) return true;
    const Slot slot = NextSlot();
    if (slot.how == Slot::kNone) return BeginSkip();
    if (slot.how == Slot::kValue && slot.type.kind == Kind::kJSONObject) {
      capture_target_ = static_cast<JSONObject*>(slot.ptr);
      return CaptureOpen('{');
    }
    if (slot.how == Slot::kListElement) {
      frames_.push_back(RecordFrame(*slot.list->element, slot.list->appendNew(slot.ptr)));
      return true;
    }
    if (slot.type.kind == Kind::kRecord) {
      frames_.push_back(RecordFrame(*slot.type.record, slot.ptr));
      return true;
    }
    return TypeError(slot, "object", ec) && BeginSkip();
  }

  bool on_object_end(std::size_t, json::error_code&) {
    if (Capturing()) return CaptureClose('}');
    if (EndSkipped()) return true;
    frames_.pop_back();
    ValueDone();
    return true;
  }

  bool on_array_begin(json::error_code& ec) {
    if (Capturing()) return CaptureOpen('[');
    if (BeginSkipped()) return true;
    const Slot slot = NextSlot();
    if (slot.how == Slot::kNone) return BeginSkip();
    if (slot.how == Slot::kListElement) {
      slot.list->appendNew(slot.ptr);
      return TypeError(slot, "array", ec) && BeginSkip();
    }
    if (slot.type.kind == Kind::kRefList || slot.type.kind == Kind::kValueList) {
      slot.type.list->setEmpty(slot.ptr);
      Frame frame;
      frame.list = slot.type.list;
      frame.ptr = slot.ptr;
      frame.where = frames_.empty() ? TypeNameOf(root_) : Where(slot);
      frames_.push_back(std::move(frame));
      return true;
    }
    return TypeError(slot, "array", ec) && BeginSkip();
  }

  bool on_array_end(std::size_t, json::error_code&) {
    if (Capturing()) return CaptureClose(']');
    if (EndSkipped()) return true;
    frames_.pop_back();
    ValueDone();
    return true;
  }

  bool on_key_part(json::string_view s, std::size_t, json::error_code&) {
    if (skip_ == 0) text_.append(s.data(), s.size());
    return true;
  }

  bool on_key(json::string_view s, std::size_t, json::error_code&) {
    if (skip_ > 0) return true;
    text_.append(s.data(), s.size());
    if (Capturing()) {
      CaptureSeparator();
      AppendJSONString(captured_, text_);
      captured_ += ':';
      capture_after_key_ = true;
      text_.clear();
      return true;
    }
    Frame& frame = frames_.back();
    const FieldSlot found = FindField(*frame.schema, frame.ptr, text_, MatchBy::kJSONKey);
    frame.field = found.field;
    frame.member = found.member;
    text_.clear();
    return true;
  }

  bool on_string_part(json::string_view s, std::size_t, json::error_code&) {
    if (skip_ == 0) text_.append(s.data(), s.size());
    return true;
  }

  bool on_string(json::string_view s, std::size_t, json::error_code& ec) {
    if (skip_ > 0) return true;
    text_.append(s.data(), s.size());
    if (Capturing()) {
      CaptureSeparator();
      AppendJSONString(captured_, text_);
      text_.clear();
      return true;
    }
    const bool ok = Deliver(Scalar::kString, ec);
    text_.clear();
    return ok;
  }

  bool on_number_part(json::string_view s, json::error_code&) {
    if (skip_ == 0) number_.append(s.data(), s.size());
    return true;
  }

  bool on_int64(std::int64_t value, json::string_view s, json::error_code& ec) {
    return Number(s, value >= 0 ? Scalar::kNonNegative : Scalar::kNegative,
                  static_cast<std::uint64_t>(value), ec);
  }
  bool on_uint64(std::uint64_t value, json::string_view s, json::error_code& ec) {
    return Number(s, Scalar::kLargeUnsigned, value, ec);
  }
  bool on_double(double, json::string_view s, json::error_code& ec) {
    return Number(s, Scalar::kFraction, 0, ec);
  }

  bool on_bool(bool value, json::error_code& ec) {
    if (skip_ > 0) return true;
    if (Capturing()) return CaptureLiteral(value ? "true" : "false");
    bool_ = value;
    return Deliver(Scalar::kBool, ec);
  }

  bool on_null(json::error_code& ec) {
    if (skip_ > 0) return true;
    if (Capturing()) return CaptureLiteral("null");
    return Deliver(Scalar::kNull, ec);
  }

  bool on_comment_part(json::string_view, json::error_code&) { return true; }
  bool on_comment(json::string_view, json::error_code&) { return true; }

  bool RootDone() const { return root_done_; }
  // The error that stopped decoding from inside, if any.
  const std::optional<ErrorValue>& Fatal() const { return fatal_; }
  const std::optional<ErrorValue>& FirstTypeError() const { return type_error_; }

 private:
  enum class Scalar { kString, kNonNegative, kNegative, kLargeUnsigned, kFraction, kBool, kNull };

  struct Frame {
    const RecordSchema* schema = nullptr;  // a record being filled
    const ListOps* list = nullptr;         // or a list
    void* ptr = nullptr;
    const FieldInfo* field = nullptr;  // the member the next value lands in
    void* member = nullptr;
    std::string where;
  };

  struct Slot {
    enum How { kNone, kValue, kListElement } how = kNone;
    TypeInfo type{Kind::kRecord};
    const ListOps* list = nullptr;
    void* ptr = nullptr;
    // Where the value lands, for error texts: a field of a record, or a list.
    const RecordSchema* owner = nullptr;
    const FieldInfo* field = nullptr;
    const std::string* listWhere = nullptr;
  };

  // "field Message.id", "element of field PagedMessages.messages", or "value".
  static std::string Where(const Slot& slot) {
    if (slot.listWhere != nullptr) return "element of " + *slot.listWhere;
    if (slot.field != nullptr) {
      return "field " + std::string(slot.owner->name) + "." + std::string(slot.field->key);
    }
    return "value";
  }

  static Frame RecordFrame(const RecordSchema& schema, void* record) {
    Frame frame;
    frame.schema = &schema;
    frame.ptr = record;
    return frame;
  }

  Slot NextSlot() const {
    Slot slot;
    if (frames_.empty()) {
      if (root_done_) return slot;
      slot.how = Slot::kValue;
      slot.type = root_;
      slot.ptr = target_;
      return slot;
    }
    const Frame& frame = frames_.back();
    if (frame.list != nullptr) {
      slot.how = Slot::kListElement;
      slot.list = frame.list;
      slot.ptr = frame.ptr;
      slot.listWhere = &frame.where;
      return slot;
    }
    if (frame.field == nullptr) return slot;
    slot.how = Slot::kValue;
    slot.type = frame.field->type;
    slot.ptr = frame.member;
    slot.owner = frame.schema;
    slot.field = frame.field;
    return slot;
  }

  // The value that the top frame waited for is complete.
  void ValueDone() {
    if (frames_.empty()) {
      root_done_ = true;
    } else if (frames_.back().schema != nullptr) {
      frames_.back().field = nullptr;
    }
  }

  bool BeginSkipped() {
    if (skip_ == 0) return false;
    ++skip_;
    return true;
  }
  bool BeginSkip() {
    skip_ = 1;
    return true;
  }
  bool EndSkipped() {
    if (skip_ == 0) return false;
    if (--skip_ == 0) ValueDone();
    return true;
  }

  bool TypeError(const Slot& slot, std::string_view what, json::error_code&) {
    if (!type_error_) {
      const TypeInfo type =
          slot.how == Slot::kListElement ? TypeInfo{Kind::kRecord, slot.list->element} : slot.type;
      type_error_ = MakeError("json: cannot decode " + std::string(what) + " into " + Where(slot) +
                              " of type " + TypeNameOf(type));
    }
    return true;
  }

  bool Stop(ErrorValue error, json::error_code& ec) {
    fatal_ = std::move(error);
    ec = json::error::syntax;
    return false;
  }

  bool Number(json::string_view last, Scalar kind, std::uint64_t value, json::error_code& ec) {
    if (skip_ > 0) return true;
    number_.append(last.data(), last.size());
    if (Capturing()) {
      CaptureLiteral(number_);  // as written: its lexeme is what the object holds
      number_.clear();
      return true;
    }
    unsigned_ = value;
    const bool ok = Deliver(kind, ec);
    number_.clear();
    return ok;
  }

  std::string Described(Scalar kind) const {
    switch (kind) {
      case Scalar::kString:
        return "string";
      case Scalar::kBool:
        return "bool";
      case Scalar::kNull:
        return "null";
      default:
        return "number " + number_;
    }
  }

  bool Deliver(Scalar kind, json::error_code& ec) {
    const Slot slot = NextSlot();
    bool ok = true;
    if (slot.how == Slot::kListElement) {
      if (kind == Scalar::kNull) {
        slot.list->appendAbsent(slot.ptr);
      } else {
        slot.list->appendNew(slot.ptr);
        ok = TypeError(slot, Described(kind), ec);
      }
    } else if (slot.how == Slot::kValue) {
      ok = Store(slot, kind, ec);
    }
    if (ok) ValueDone();
    return ok;
  }

  bool Store(const Slot& slot, Scalar kind, json::error_code& ec) {
    if (kind == Scalar::kNull) {
      // null makes a list absent and leaves every other kind of field as it is.
      if (slot.type.kind == Kind::kRefList || slot.type.kind == Kind::kValueList) {
        slot.type.list->setAbsent(slot.ptr);
      }
      return true;
    }
    switch (slot.type.kind) {
      case Kind::kUnsigned:
        if (kind != Scalar::kNonNegative && kind != Scalar::kLargeUnsigned) break;
        // -0 arrives as a non-negative integer but is no unsigned number.
        if (number_.starts_with('-')) break;
        *static_cast<std::uint64_t*>(slot.ptr) = unsigned_;
        return true;
      case Kind::kSigned:
        if (kind != Scalar::kNonNegative && kind != Scalar::kNegative) break;
        *static_cast<std::int64_t*>(slot.ptr) = static_cast<std::int64_t>(unsigned_);
        return true;
      case Kind::kBool:
        if (kind != Scalar::kBool) break;
        *static_cast<bool*>(slot.ptr) = bool_;
        return true;
      case Kind::kText: {
        if (kind != Scalar::kString) break;
        auto& text = *static_cast<std::string*>(slot.ptr);
        if (!WellFormed(text_)) {
          text = ReplaceInvalidUtf8(text_);
        } else if (text_.size() >= kHandOverSize) {
          // A large text is handed over, not copied, so it costs its size once; the
          // next one starts a buffer of its own.
          text = std::move(text_);
          text_ = std::string();
        } else {
          text.assign(text_);  // the buffer stays for the next key or text
        }
        return true;
      }
      case Kind::kDateTime: {
        if (kind != Scalar::kString) break;
        auto parsed = DateTime::ParseRFC3339(text_);
        if (!parsed) return Stop(parsed.error(), ec);
        *static_cast<DateTime*>(slot.ptr) = std::move(*parsed);
        return true;
      }
      case Kind::kJSONObject:
      case Kind::kRecord:
      case Kind::kRefList:
      case Kind::kValueList:
        break;
    }
    return TypeError(slot, Described(kind), ec);
  }

  // Most texts are ASCII, which needs no look at its sequences.
  static bool WellFormed(std::string_view text) {
    if (std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      return true;
    }
    while (!text.empty()) {
      const std::size_t length = core_internal::DecodeUtf8(text).length;
      if (length == 0) return false;
      text.remove_prefix(length);
    }
    return true;
  }

  static constexpr std::size_t kHandOverSize = 64 * 1024;

  // A JSONObject member is written again as it is read, in its compact form, one open
  // object or array per level; the member gets the text when its last brace closes.
  bool Capturing() const { return !capture_levels_.empty(); }
  void CaptureSeparator() {
    if (capture_after_key_) {
      capture_after_key_ = false;
    } else if (capture_levels_.back()) {
      captured_ += ',';
    }
    capture_levels_.back() = true;
  }
  bool CaptureOpen(char bracket) {
    if (Capturing()) CaptureSeparator();
    captured_ += bracket;
    capture_levels_.push_back(false);
    return true;
  }
  bool CaptureClose(char bracket) {
    captured_ += bracket;
    capture_levels_.pop_back();
    if (Capturing()) return true;
    std::string& text = JSONObjectText::Of(*capture_target_);
    if (captured_ == "{}") {
      text.clear();
    } else {
      text = std::move(captured_);
    }
    captured_ = std::string();
    ValueDone();
    return true;
  }
  bool CaptureLiteral(std::string_view literal) {
    CaptureSeparator();
    captured_.append(literal);
    return true;
  }

  TypeInfo root_;
  void* target_;
  // Records nest a few levels deep: the frames of a usual answer stay on the stack.
  boost::container::small_vector<Frame, 4> frames_;
  std::size_t skip_ = 0;  // depth inside a value that lands nowhere
  bool root_done_ = false;
  std::string text_;    // the key or string being read
  std::string number_;  // the lexeme of the number being read
  std::uint64_t unsigned_ = 0;
  bool bool_ = false;
  std::optional<ErrorValue> fatal_;
  std::optional<ErrorValue> type_error_;
  JSONObject* capture_target_ = nullptr;
  std::string captured_;
  // Per open level: whether it holds a member or an element already.
  boost::container::small_vector<bool, 8> capture_levels_;
  bool capture_after_key_ = false;
};

ErrorValue syntaxError(const json::error_code& ec, std::size_t offset) {
  const std::string what = ec == json::error::too_deep
                               ? "nested deeper than " + std::to_string(kMaxDepth) + " levels"
                           : ec == json::error::incomplete ? "unexpected end of input"
                                                           : ec.message();
  return MakeError("json: invalid input at offset " + std::to_string(offset) + ": " + what);
}

bool hasNonBlank(std::string_view piece) {
  return piece.find_first_not_of(" \t\r\n") != std::string_view::npos;
}

}  // namespace

Status DecodeJSONValue(ByteSource& body, const TypeInfo& type, void* target) {
  json::parse_options options;
  options.max_depth = kMaxDepth;
  options.allow_invalid_utf8 = true;
  json::basic_parser<Decoder> parser(options, type, target);
  std::array<char, kPieceSize> buffer;
  bool saw_data = false;
  std::size_t offset = 0;
  while (!parser.handler().RootDone()) {
    auto count = body.Read(buffer);
    if (!count) return Fail(count.error());
    json::error_code ec;
    std::size_t used = 0;
    if (*count == 0) {
      if (!saw_data) return Fail(ErrEOF());
      used = parser.write_some(false, nullptr, 0, ec);
    } else {
      const std::string_view piece(buffer.data(), *count);
      saw_data = saw_data || hasNonBlank(piece);
      used = parser.write_some(true, piece.data(), piece.size(), ec);
    }
    if (parser.handler().Fatal()) return Fail(*parser.handler().Fatal());
    if (ec) return Fail(syntaxError(ec, offset + used));
    offset += used;
    if (*count == 0) break;
  }
  if (parser.handler().FirstTypeError()) return Fail(*parser.handler().FirstTypeError());
  return {};
}

}  // namespace clarid::model::detail
