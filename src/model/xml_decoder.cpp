// The XML decoder on expat: elements are matched to fields by name (exactly, then
// without regard to letter case), unknown elements are skipped, and parsing stops
// at the end of the first element so the body is not read past that piece.
#include <expat.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <clarid/model/xml_codec.hpp>
#include "model/internal/key_match.hpp"

namespace clarid::model {
using namespace model_internal;
}

namespace clarid::model::detail {
namespace {

constexpr std::size_t kPieceSize = 4096;

// Cuts blanks from both ends. In " ab " the first and last other characters are at 1 and 2, which
// gives a length of 2 - 1 + 1 = 2. Text of blanks alone returns early, since substr throws when
// its start is npos.
std::string_view trimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Accepts blanks around the number and reads empty text as 0. The whole text must be used up:
// "12a" stops at the a and fails, as does a number too large for the type, which from_chars
// reports as an error.
template <class Integer>
bool parseInteger(std::string_view text, Integer& value) {
  text = trimBlanks(text);
  if (text.empty()) {
    value = 0;
    return true;
  }
  // from_chars takes no leading plus sign, so "+5" would fail without this.
  if (text.front() == '+') text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Receives expat's events for one value. frames_ holds the open elements that matter, innermost
// last, while skip_ counts those being ignored. The static functions recover the object from
// expat's user pointer.
class Decoder {
 public:
  Decoder(XML_Parser parser, const TypeInfo& root, void* target)
      : parser_(parser), root_(root), target_(target) {}

  static void OnStart(void* self, const XML_Char* name, const XML_Char**) {
    static_cast<Decoder*>(self)->Start(name);
  }
  static void OnEnd(void* self, const XML_Char*) { static_cast<Decoder*>(self)->End(); }
  static void OnText(void* self, const XML_Char* text, int length) {
    auto& decoder = *static_cast<Decoder*>(self);
    // Expat may hand over one text in several pieces, so they are gathered until the element ends.
    // Text between the child elements of a record is dropped.
    if (decoder.skip_ == 0 && !decoder.frames_.empty() && decoder.frames_.back().leaf) {
      decoder.frames_.back().text.append(text, static_cast<std::size_t>(length));
    }
  }

  bool Started() const { return started_; }
  bool Done() const { return done_; }
  const std::optional<ErrorValue>& Fatal() const { return fatal_; }
  const std::optional<ErrorValue>& FirstTypeError() const { return type_error_; }

 private:
  // One open element. Exactly one of schema, list and leaf is set, and ptr is the record, list or
  // member that it fills.
  struct Frame {
    const RecordSchema* schema = nullptr;  // a record being filled
    const ListOps* list = nullptr;         // the wrapper of a list at the top
    void* ptr = nullptr;
    const FieldInfo* leaf = nullptr;  // a field whose text is being read
    std::string where;
    std::string text;
  };

  void Start(std::string_view name) {
    if (skip_ > 0) {
      ++skip_;
      return;
    }
    if (!started_) {
      // The root element is taken whatever its name.
      started_ = true;
      Frame frame;
      if (root_.kind == Kind::kRecord) {
        frame.schema = root_.record;
      } else {
        frame.list = root_.list;
        // Done as soon as the wrapper opens, so that it holds even when no child follows.
        root_.list->setEmpty(target_);
      }
      frame.ptr = target_;
      frames_.push_back(std::move(frame));
      return;
    }
    Frame& top = frames_.back();
    if (top.list != nullptr) {
      Push(*top.list->element, top.list->appendNew(top.ptr));
      return;
    }
    if (top.leaf != nullptr) {
      skip_ = 1;  // markup inside a field's text
      return;
    }
    const FieldSlot slot = FindField(*top.schema, top.ptr, name, MatchBy::kFieldName);
    if (slot.field == nullptr) {
      // With an unknown element that holds one child, skip_ goes 1, 2, 1, 0, and the next start
      // tag is matched again.
      skip_ = 1;
      return;
    }
    const TypeInfo& type = slot.field->type;
    if (type.kind == Kind::kRecord) {
      Push(*type.record, slot.member);
    } else if (type.kind == Kind::kRefList || type.kind == Kind::kValueList) {
      // A list field has no wrapper: each repeated element with its name appends one entry.
      Push(*type.list->element, type.list->appendNew(slot.member));
    } else {
      Frame frame;
      frame.leaf = slot.field;
      frame.ptr = slot.member;
      frame.where = std::string(top.schema->name) + "." + std::string(slot.field->name);
      // The push may move the frames and leave top dangling, so the name for errors is built
      // before it.
      frames_.push_back(std::move(frame));
    }
  }

  void Push(const RecordSchema& schema, void* record) {
    Frame frame;
    frame.schema = &schema;
    frame.ptr = record;
    frames_.push_back(std::move(frame));
  }

  void End() {
    if (skip_ > 0) {
      --skip_;
      return;
    }
    // Popped before the test below, so an empty stack means that the root itself has ended.
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    if (frame.leaf != nullptr) Store(frame);
    if (frames_.empty() && !fatal_) {
      done_ = true;
      XML_StopParser(parser_, XML_FALSE);
    }
  }

  // Turns a leaf's gathered text into its member. A bad number, boolean or JSON object sets
  // type_error_ and parsing goes on; a bad date is fatal and stops it. Blank text leaves a date or
  // JSON object as it was.
  void Store(const Frame& frame) {
    bool ok = false;
    switch (frame.leaf->type.kind) {
      case Kind::kUnsigned:
        ok = parseInteger(frame.text, *static_cast<std::uint64_t*>(frame.ptr));
        break;
      case Kind::kSigned:
        ok = parseInteger(frame.text, *static_cast<std::int64_t*>(frame.ptr));
        break;
      case Kind::kBool: {
        const std::string_view text = trimBlanks(frame.text);
        // Unlike a number, a boolean may not be empty, and "True" is refused because letter case
        // counts.
        ok = text == "true" || text == "1" || text == "false" || text == "0";
        if (ok) *static_cast<bool*>(frame.ptr) = text == "true" || text == "1";
        break;
      }
      case Kind::kText:
        *static_cast<std::string*>(frame.ptr) = frame.text;
        ok = true;
        break;
      case Kind::kDateTime: {
        const std::string_view text = trimBlanks(frame.text);
        if (text.empty()) return;
        auto parsed = DateTime::ParseRFC3339(text);
        if (!parsed) {
          fatal_ = parsed.error();
          XML_StopParser(parser_, XML_FALSE);
          return;
        }
        *static_cast<DateTime*>(frame.ptr) = std::move(*parsed);
        return;
      }
      case Kind::kJSONObject: {
        if (trimBlanks(frame.text).empty()) return;
        auto parsed = JSONObject::Parse(frame.text);
        ok = parsed.has_value();
        if (ok) *static_cast<JSONObject*>(frame.ptr) = std::move(*parsed);
        break;
      }
      case Kind::kRecord:
      case Kind::kRefList:
      case Kind::kValueList:
        return;
    }
    // Only the first mismatch is kept, and it is reported once the whole element has been read.
    if (!ok && !type_error_) {
      type_error_ = MakeError("xml: cannot decode \"" + frame.text + "\" into field " +
                              frame.where + " of type " + TypeNameOf(frame.leaf->type));
    }
  }

  XML_Parser parser_;
  TypeInfo root_;
  void* target_;
  std::vector<Frame> frames_;
  std::size_t skip_ = 0;
  bool started_ = false;
  bool done_ = false;
  std::optional<ErrorValue> fatal_;
  std::optional<ErrorValue> type_error_;
};

struct ParserFree {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

ErrorValue syntaxError(XML_Parser parser) {
  return MakeError(std::string("xml: ") + XML_ErrorString(XML_GetErrorCode(parser)) + " at line " +
                   std::to_string(XML_GetCurrentLineNumber(parser)) + " column " +
                   std::to_string(XML_GetCurrentColumnNumber(parser)));
}

}  // namespace

// Feeds the body to expat until the root element closes. The type must be a record or a list, as
// any other kind is taken for a list. A fatal date or a syntax error is returned at once, a type
// error only at the end, so target may be partly filled on failure.
Status DecodeXMLValue(ByteSource& body, const TypeInfo& type, void* target) {
  // The encoding given here overrides one declared in the document.
  std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate("UTF-8"));
  if (!parser) return Fail("xml: cannot make a parser");
  Decoder decoder(parser.get(), type, target);
  XML_SetUserData(parser.get(), &decoder);
  XML_SetElementHandler(parser.get(), &Decoder::OnStart, &Decoder::OnEnd);
  XML_SetCharacterDataHandler(parser.get(), &Decoder::OnText);
  std::array<char, kPieceSize> buffer;
  bool saw_data = false;
  while (!decoder.Done()) {
    auto count = body.Read(buffer);
    if (!count) return Fail(count.error());
    const bool final = *count == 0;
    // A body of nothing but blanks gives ErrEOF rather than a syntax error.
    if (final && !saw_data) return Fail(ErrEOF());
    const std::string_view piece(buffer.data(), *count);
    saw_data = saw_data || piece.find_first_not_of(" \t\r\n") != std::string_view::npos;
    const XML_Status status =
        XML_Parse(parser.get(), piece.data(), static_cast<int>(piece.size()), final);
    if (decoder.Fatal()) return Fail(*decoder.Fatal());
    // A stop from a handler also makes XML_Parse return an error, so Done tells a finished element
    // from broken XML.
    if (status == XML_STATUS_ERROR && !decoder.Done()) return Fail(syntaxError(parser.get()));
    if (final) break;
  }
  if (!decoder.Done()) return Fail("xml: unexpected end of input");
  if (decoder.FirstTypeError()) return Fail(*decoder.FirstTypeError());
  return {};
}

}  // namespace clarid::model::detail
