/*
 * Prints a record as name:value pairs in braces, recursing through nested records and lists of
 * values. Texts go out without quotes or escapes, so the result is for reading and cannot be
 * parsed back reliably. Lists of references show addresses instead of contents, so equal records
 * can print differently.
 */
#include <clarid/model/printed.hpp>

#include <cstdint>
#include <cstdio>

namespace clarid::model::detail {
namespace {

std::string address(const void* record) {
  if (record == nullptr) return "<nil>";
  // Room for "0x", the 16 digits of a 64-bit address and the closing null, 19 bytes in all.
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(record)));
  return text;
}

// With by_reference a list of two might print as "[0x1f40 <nil>]"; a list of size 0 gives "[]".
std::string printList(const ListOps& list, const void* value, bool by_reference) {
  std::string out = "[";
  const std::size_t size = list.size(value);
  for (std::size_t i = 0; i < size; ++i) {
    if (i > 0) out += ' ';
    const void* element = list.at(value, i);
    out += by_reference ? address(element) : PrintRecord(*list.element, element);
  }
  return out + "]";
}

std::string printValue(const TypeInfo& type, const void* value) {
  switch (type.kind) {
    case Kind::kUnsigned:
      return std::to_string(*static_cast<const std::uint64_t*>(value));
    case Kind::kSigned:
      return std::to_string(*static_cast<const std::int64_t*>(value));
    case Kind::kBool:
      return *static_cast<const bool*>(value) ? "true" : "false";
    case Kind::kText:
      return *static_cast<const std::string*>(value);
    case Kind::kDateTime:
      return static_cast<const DateTime*>(value)->String();
    case Kind::kJSONObject:
      return static_cast<const JSONObject*>(value)->Text();
    case Kind::kRecord:
      return PrintRecord(*type.record, value);
    case Kind::kRefList:
      return printList(*type.list, value, true);
    case Kind::kValueList:
      return printList(*type.list, value, false);
  }
  return "";
}

}  // namespace

// Embedded records are not flattened as in the JSON encoder: each prints under its own field name,
// in its own braces.
std::string PrintRecord(const RecordSchema& schema, const void* record) {
  std::string out = "{";
  bool first = true;
  for (const FieldInfo& field : schema.fields) {
    // A JSON object came later than the other members; while empty it is not shown, so
    // a record without it prints as it did before.
    if (field.type.kind == Kind::kJSONObject &&
        static_cast<const JSONObject*>(field.access(const_cast<void*>(record)))->Empty()) {
      continue;
    }
    // The space is added only after the skip above, so an omitted field leaves no gap. Other empty
    // members still print: a zero id and an empty name give "{id:0 name:}".
    if (!first) out += ' ';
    first = false;
    out.append(field.name);
    out += ':';
    // The cast is there because access takes a mutable record; the member is only read.
    out += printValue(field.type, field.access(const_cast<void*>(record)));
  }
  return out + "}";
}

std::string PrintRefList(const ListOps& list, const void* value) {
  return printList(list, value, true);
}

}  // namespace clarid::model::detail
