// The XML encoder: one element per record named after its type, one child element
// per field named after the field.
#include <cstdint>
#include <string>

#include <clarid/model/xml_codec.hpp>
#include "core/internal/utf8.hpp"

namespace clarid::model::detail {
namespace {

constexpr std::string_view kReplacement = "\xef\xbf\xbd";

// Character data; what XML 1.0 cannot hold (most control characters, bytes that are
// not UTF-8) becomes U+FFFD, and line breaks and tabs are kept as references so
// that no parser normalises them away.
void appendText(std::string& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      // A length of 0 marks a byte that starts no valid sequence. It is taken alone, so the loop
      // moves on by one and the next byte is tried afresh.
      const std::size_t length = core_internal::DecodeUtf8(text.substr(i)).length;
      const std::string_view sequence = text.substr(i, length == 0 ? 1 : length);
      // U+FFFE and U+FFFF are well-formed UTF-8 but not XML characters, so they are replaced too.
      out.append(length == 0 || sequence == "\xef\xbf\xbe" || sequence == "\xef\xbf\xbf"
                     ? kReplacement
                     : sequence);
      i += sequence.size();
      continue;
    }
    switch (byte) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&#34;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '\t':
        out += "&#x9;";
        break;
      case '\n':
        out += "&#xA;";
        break;
      case '\r':
        out += "&#xD;";
        break;
      default:
        // Tab, line feed and carriage return were handled above, so this catches the other control
        // characters: a byte 0x01 becomes U+FFFD.
        if (byte < 0x20) {
          out.append(kReplacement);
        } else {
          out += static_cast<char>(byte);
        }
    }
    ++i;
  }
}

// The name goes out unescaped, so it must already be a valid XML name.
void open(std::string& out, std::string_view name) {
  out += '<';
  out.append(name);
  out += '>';
}

void close(std::string& out, std::string_view name) {
  out += "</";
  out.append(name);
  out += '>';
}

// Declared early because appendField and appendFields call each other for nested records.
Status appendFields(std::string& out, const RecordSchema& schema, const void* record);

// Writes one member under its field's name. A list gives one element per item with no wrapper, so
// an empty list leaves no trace, while a zero number, false or empty text still gets its element.
// On failure out keeps what was written so far, with tags left open.
Status appendField(std::string& out, const FieldInfo& field, const void* member) {
  const TypeInfo& type = field.type;
  if (type.kind == Kind::kRefList || type.kind == Kind::kValueList) {
    const std::size_t size = type.list->size(member);
    for (std::size_t i = 0; i < size; ++i) {
      const void* element = type.list->at(member, i);
      if (element == nullptr) continue;
      open(out, field.name);
      if (auto status = appendFields(out, *type.list->element, element); !status) return status;
      close(out, field.name);
    }
    return {};
  }
  if (type.kind == Kind::kJSONObject) {
    // Left out while empty, as in JSON; otherwise its JSON text is the element's text.
    const auto& object = *static_cast<const JSONObject*>(member);
    if (object.Empty()) return {};
    open(out, field.name);
    appendText(out, object.Text());
    close(out, field.name);
    return {};
  }
  open(out, field.name);
  switch (type.kind) {
    case Kind::kUnsigned:
      out += std::to_string(*static_cast<const std::uint64_t*>(member));
      break;
    case Kind::kSigned:
      out += std::to_string(*static_cast<const std::int64_t*>(member));
      break;
    case Kind::kBool:
      out += *static_cast<const bool*>(member) ? "true" : "false";
      break;
    case Kind::kText:
      appendText(out, *static_cast<const std::string*>(member));
      break;
    case Kind::kDateTime: {
      auto text = static_cast<const DateTime*>(member)->FormatRFC3339();
      if (!text) return Fail(text.error());
      out += *text;
      break;
    }
    case Kind::kRecord:
      if (auto status = appendFields(out, *type.record, member); !status) return status;
      break;
    // These kinds returned above, before the start tag, because they may write no element at all;
    // the cases only complete the switch.
    case Kind::kJSONObject:
    case Kind::kRefList:
    case Kind::kValueList:
      break;
  }
  close(out, field.name);
  return {};
}

// Writes the fields in schema order. An embedded field adds no element of its own: its fields
// appear among those of the outer record.
Status appendFields(std::string& out, const RecordSchema& schema, const void* record) {
  for (const FieldInfo& field : schema.fields) {
    // access is given a pointer to non-const, but the member is only read here.
    const void* member = field.access(const_cast<void*>(record));
    auto status = field.embedded ? appendFields(out, *field.type.record, member)
                                 : appendField(out, field, member);
    if (!status) return status;
  }
  return {};
}

}  // namespace

// Takes a record or a list; any other kind is treated as a list. The text is built in a local
// string, so a failure returns the error alone and no half document.
Result<std::string> EncodeXMLValue(const TypeInfo& type, const void* value) {
  std::string out;
  if (type.kind == Kind::kRecord) {
    open(out, type.record->name);
    if (auto status = appendFields(out, *type.record, value); !status) return Fail(status.error());
    close(out, type.record->name);
    return out;
  }
  // A list: absent gives no document at all, which decodes back to an absent list.
  if (!type.list->present(value)) return out;
  const std::string_view element = type.list->element->name;
  // The wrapper is the element's name plus an s, so "Client" gives "Clients". The decoder does not
  // look at this name.
  const std::string wrapper = std::string(element) + "s";
  open(out, wrapper);
  const std::size_t size = type.list->size(value);
  for (std::size_t i = 0; i < size; ++i) {
    const void* record = type.list->at(value, i);
    // A null entry is left out, so the decoded list can be shorter than the one encoded.
    if (record == nullptr) continue;
    open(out, element);
    if (auto status = appendFields(out, *type.list->element, record); !status) {
      return Fail(status.error());
    }
    close(out, element);
  }
  close(out, wrapper);
  return out;
}

}  // namespace clarid::model::detail
