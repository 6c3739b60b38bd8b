#include "model/json_codec.hpp"

namespace clarid::model::detail {

Status DecodeJSONValue(ByteSource&, const TypeInfo&, void*) {
  return Fail("json: decoding not available yet");
}

}  // namespace clarid::model::detail
