// Which field a decoded key or element name lands in: the field with exactly that
// name first, failing that the one equal to it without regard to letter case.
// Embedded records are searched as if their fields were the outer record's.
#pragma once

#include <string_view>

#include <clarid/model/field_table.hpp>

namespace clarid::model_internal {

using model::detail::FieldInfo;
using model::detail::RecordSchema;

struct FieldSlot {
  const FieldInfo* field = nullptr;  // nullptr: no field matches
  void* member = nullptr;
};

enum class MatchBy { kJSONKey, kFieldName };

FieldSlot FindField(const RecordSchema& schema, void* record, std::string_view name, MatchBy by);

// Equality without regard to letter case, where the second text is ASCII: besides
// ASCII letters, the Kelvin sign folds to k and the long s to s.
bool EqualFoldASCII(std::string_view text, std::string_view ascii);

}  // namespace clarid::model_internal
