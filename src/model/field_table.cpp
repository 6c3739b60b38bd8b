#include <clarid/model/field_table.hpp>

namespace clarid::model::detail {

std::string TypeNameOf(const TypeInfo& type) {
  switch (type.kind) {
    case Kind::kRecord:
      return "model::" + std::string(type.record->name);
    case Kind::kRefList:
      return "model::RefList<model::" + std::string(type.list->element->name) + ">";
    case Kind::kValueList:
      return "std::vector<model::" + std::string(type.list->element->name) + ">";
    case Kind::kUnsigned:
      return "uint64";
    case Kind::kSigned:
      return "int64";
    case Kind::kBool:
      return "bool";
    case Kind::kText:
      return "string";
    case Kind::kDateTime:
      return "model::DateTime";
    case Kind::kJSONObject:
      return "model::JSONObject";
  }
  return "unknown";
}

}  // namespace clarid::model::detail
