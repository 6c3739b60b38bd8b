// The JSON encoder, written by hand because its escaping is exact: <, > and & as
// \u003c, \u003e, \u0026 so a body is safe inside HTML, U+2028 and U+2029 escaped,
// and every byte that is not valid UTF-8 written as \ufffd.
#include <array>
#include <cstdint>
#include <string>

#include <clarid/model/json_codec.hpp>
#include "core/internal/utf8.hpp"
#include "model/internal/json_text.hpp"

namespace clarid::model {
using namespace model_internal;
}

namespace clarid::model::detail {
namespace {

// Bytes that are written as they are; everything else needs a look.
constexpr bool isPlainByte(unsigned char byte) {
  return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\' && byte != '<' && byte != '>' &&
         byte != '&';
}

// The same, looked up: the scan over a text's plain runs is the encoder's inner loop.
constexpr std::array<bool, 256> kPlainBytes = [] {
  std::array<bool, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte)
    table[byte] = isPlainByte(static_cast<unsigned char>(byte));
  return table;
}();

bool isPlain(char c) { return kPlainBytes[static_cast<unsigned char>(c)]; }

void appendEscaped(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (byte) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
  }
}

// Where long plain runs go when they are lent rather than copied; null copies them.
using Lender = std::vector<EncodedPieces::Lent>*;

void appendString(std::string& out, std::string_view text, Lender lent = nullptr) {
  // A long text grows the output once, to about its final size: doubling would hold the
  // old and the new buffer at once, three times the text with the record itself. (When
  // its runs are lent, the room stays untouched and so takes no memory.)
  if (text.size() >= 4096 && out.capacity() - out.size() < text.size() + 2) {
    out.reserve(out.size() + text.size() + text.size() / 8 + 4096);
  }
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t run = i;
    while (run < text.size() && isPlain(text[run])) ++run;
    if (lent && run - i >= kLentRun) {
      lent->push_back({out.size(), text.substr(i, run - i)});
    } else {
      out.append(text.data() + i, run - i);
    }
    i = run;
    if (i == text.size()) break;
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      appendEscaped(out, byte);
      ++i;
      continue;
    }
    const std::size_t length = core_internal::DecodeUtf8(text.substr(i)).length;
    if (length == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    const std::string_view sequence = text.substr(i, length);
    if (sequence == "\xe2\x80\xa8") {
      out += "\\u2028";
    } else if (sequence == "\xe2\x80\xa9") {
      out += "\\u2029";
    } else {
      out.append(sequence);
    }
    i += length;
  }
  out += '"';
}

bool isEmpty(const TypeInfo& type, const void* value) {
  switch (type.kind) {
    case Kind::kUnsigned:
      return *static_cast<const std::uint64_t*>(value) == 0;
    case Kind::kSigned:
      return *static_cast<const std::int64_t*>(value) == 0;
    case Kind::kBool:
      return !*static_cast<const bool*>(value);
    case Kind::kText:
      return static_cast<const std::string*>(value)->empty();
    case Kind::kRefList:
    case Kind::kValueList:
      return type.list->size(value) == 0;
    case Kind::kJSONObject:
      return static_cast<const JSONObject*>(value)->Empty();
    case Kind::kDateTime:
    case Kind::kRecord:
      return false;
  }
  return false;
}

Status appendValue(std::string& out, const TypeInfo& type, const void* value, Lender lent);

// The fields of a record and of the records it embeds, side by side; first tells
// whether a comma is still owed to the object.
Status appendFields(std::string& out, const RecordSchema& schema, const void* record, bool& first,
                    Lender lent) {
  for (const FieldInfo& field : schema.fields) {
    const void* member = field.access(const_cast<void*>(record));
    if (field.embedded) {
      if (auto status = appendFields(out, *field.type.record, member, first, lent); !status) {
        return status;
      }
      continue;
    }
    if (field.key.empty() || (field.omitEmpty && isEmpty(field.type, member))) continue;
    if (!first) out += ',';
    first = false;
    if (field.plainKey) {
      out.append(1, '"').append(field.key).append("\":", 2);
    } else {
      appendString(out, field.key);
      out += ':';
    }
    if (auto status = appendValue(out, field.type, member, lent); !status) return status;
  }
  return {};
}

Status appendList(std::string& out, const ListOps& list, const void* value, Lender lent) {
  if (!list.present(value)) {
    out += "null";
    return {};
  }
  out += '[';
  const std::size_t size = list.size(value);
  for (std::size_t i = 0; i < size; ++i) {
    if (i > 0) out += ',';
    const void* element = list.at(value, i);
    if (element == nullptr) {
      out += "null";
    } else if (auto status = appendValue(out, {Kind::kRecord, list.element}, element, lent);
               !status) {
      return status;
    }
  }
  out += ']';
  return {};
}

Status appendValue(std::string& out, const TypeInfo& type, const void* value, Lender lent) {
  switch (type.kind) {
    case Kind::kUnsigned:
      out += std::to_string(*static_cast<const std::uint64_t*>(value));
      return {};
    case Kind::kSigned:
      out += std::to_string(*static_cast<const std::int64_t*>(value));
      return {};
    case Kind::kBool:
      out += *static_cast<const bool*>(value) ? "true" : "false";
      return {};
    case Kind::kText:
      appendString(out, *static_cast<const std::string*>(value), lent);
      return {};
    case Kind::kDateTime: {
      // Its form is digits, letters and punctuation that JSON writes as they are.
      out += '"';
      if (auto status = static_cast<const DateTime*>(value)->AppendRFC3339(out); !status) {
        return status;
      }
      out += '"';
      return {};
    }
    case Kind::kJSONObject: {
      // Compact and escaped already: it was written by the decoder.
      const std::string& text = static_cast<const JSONObject*>(value)->Text();
      out += text.empty() ? "{}" : text;
      return {};
    }
    case Kind::kRecord: {
      out += '{';
      bool first = true;
      if (auto status = appendFields(out, *type.record, value, first, lent); !status) return status;
      out += '}';
      return {};
    }
    case Kind::kRefList:
    case Kind::kValueList:
      return appendList(out, *type.list, value, lent);
  }
  return {};
}

}  // namespace

Result<std::string> EncodeJSONValue(const TypeInfo& type, const void* value) {
  std::string out;
  out.reserve(256);
  if (auto status = appendValue(out, type, value, nullptr); !status) return Fail(status.error());
  return out;
}

Result<EncodedPieces> EncodeJSONValuePieces(const TypeInfo& type, const void* value) {
  EncodedPieces pieces;
  pieces.text.reserve(256);
  if (auto status = appendValue(pieces.text, type, value, &pieces.lent); !status) {
    return Fail(status.error());
  }
  return pieces;
}

}  // namespace clarid::model::detail

namespace clarid::model_internal {

void AppendJSONString(std::string& out, std::string_view text) {
  model::detail::appendString(out, text);
}

}  // namespace clarid::model_internal
