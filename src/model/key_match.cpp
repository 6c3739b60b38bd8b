/*
 * Finds the field of a record that a name refers to, by JSON key or by field name, and returns it
 * with its member's address. The search goes depth first through embedded records, once for an
 * exact match and then again ignoring case.
 */
#include "model/internal/key_match.hpp"

#include "core/internal/ascii.hpp"

namespace clarid {
using namespace core_internal;
}

namespace clarid::model_internal {
namespace {

FieldSlot search(const RecordSchema& schema, void* record, std::string_view name, MatchBy by,
                 bool exact) {
  // A member's address is taken only for the field that matches (or one embedded), not
  // for every field passed on the way.
  for (const FieldInfo& field : schema.fields) {
    if (field.embedded) {
      if (FieldSlot found = search(*field.type.record, field.access(record), name, by, exact);
          found.field) {
        return found;
      }
      continue;
    }
    const std::string_view candidate = by == MatchBy::kJSONKey ? field.key : field.name;
    // A field with no key or name is passed over, or an empty name would match it.
    if (candidate.empty()) continue;
    if (exact ? candidate == name : EqualFoldASCII(name, candidate)) {
      return {&field, field.access(record)};
    }
  }
  return {};
}

}  // namespace

// Besides A-Z, the Kelvin sign (three bytes) matches k and the long s (two bytes) matches s, so
// text may be longer than ascii yet equal.
bool EqualFoldASCII(std::string_view text, std::string_view ascii) {
  std::size_t i = 0;
  for (const char want : ascii) {
    if (i >= text.size()) return false;
    const std::string_view rest = text.substr(i);
    const char lower = AsciiLower(want);
    if (lower == 'k' && rest.starts_with("\xe2\x84\xaa")) {
      i += 3;
    } else if (lower == 's' && rest.starts_with("\xc5\xbf")) {
      i += 2;
    } else if (AsciiLower(text[i]) == lower) {
      ++i;
    } else {
      return false;
    }
  }
  return i == text.size();
}

FieldSlot FindField(const RecordSchema& schema, void* record, std::string_view name, MatchBy by) {
  // The exact pass covers the whole tree first, so an exact match late in the schema beats a
  // case-folded one before it.
  if (FieldSlot exact = search(schema, record, name, by, true); exact.field) return exact;
  return search(schema, record, name, by, false);
}

}  // namespace clarid::model_internal
