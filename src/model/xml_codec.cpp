/*
 * Answers XML encoding and decoding alike with a fixed failure, leaving source and target
 * untouched.
 */
#include "model/xml_codec.hpp"

namespace clarid::model::detail {

Result<std::string> EncodeXMLValue(const TypeInfo&, const void*) {
  return Fail("xml: encoding not available yet");
}

Status DecodeXMLValue(ByteSource&, const TypeInfo&, void*) {
  return Fail("xml: decoding not available yet");
}

}  // namespace clarid::model::detail
