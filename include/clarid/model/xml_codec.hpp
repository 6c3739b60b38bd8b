/// @file
/// The XML forms of the records: a record is an element named after its type with
/// one child element per field, named after the field; a list is repeated elements.
#pragma once

#include <string>
#include <string_view>

#include <clarid/core/byte_stream.hpp>
#include <clarid/core/error_value.hpp>
#include <clarid/export.hpp>
#include <clarid/model/field_table.hpp>

namespace clarid::model {

namespace detail {
CLARID_EXPORT Result<std::string> EncodeXMLValue(const TypeInfo& type, const void* value);
CLARID_EXPORT Status DecodeXMLValue(ByteSource& body, const TypeInfo& type, void* target);
}  // namespace detail

/// `<Message><ID>1</ID>...</Message>`. Every field is written, the ones that JSON
/// never carries too; a list of references is wrapped in one element named after
/// the element type with an "s" (`<Messages><Message>...</Message></Messages>`) and
/// its absent references are left out.
template <Codable T>
Result<std::string> EncodeXML(const T& value) {
  return detail::EncodeXMLValue(detail::TypeOf<T>(), &value);
}

/// Decodes the first element of the body, reading no further than the piece in
/// which it ends. The end of input before any element gives ErrEOF() itself.
template <Codable T>
Status DecodeXML(ByteSource& body, T& target) {
  return detail::DecodeXMLValue(body, detail::TypeOf<T>(), &target);
}

template <Codable T>
Status DecodeXML(std::string_view text, T& target) {
  StringSource body{std::string(text)};
  return DecodeXML(body, target);
}

}  // namespace clarid::model
