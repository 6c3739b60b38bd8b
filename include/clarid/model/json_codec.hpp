/// @file
/// The JSON forms of the records: the encoder writes a record as one compact object
/// with its keys in field order; the decoder reads the first JSON value of a stream
/// into a record or a list of references to records.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <clarid/core/byte_stream.hpp>
#include <clarid/core/error_value.hpp>
#include <clarid/export.hpp>
#include <clarid/model/codec.hpp>
#include <clarid/model/field_table.hpp>

namespace clarid::model {

namespace detail {
CLARID_EXPORT Result<std::string> EncodeJSONValue(const TypeInfo& type, const void* value);
CLARID_EXPORT Result<EncodedPieces> EncodeJSONValuePieces(const TypeInfo& type, const void* value);
CLARID_EXPORT Status DecodeJSONValue(ByteSource& body, const TypeInfo& type, void* target);
}  // namespace detail

/// The JSON form without a final line feed; fails for a date-time out of range.
template <Codable T>
Result<std::string> EncodeJSON(const T& value) {
  return detail::EncodeJSONValue(detail::TypeOf<T>(), &value);
}

/// The same form with every run of at least kLentRun plain bytes of a text lent from the
/// value instead of copied: the value must outlive the pieces.
inline constexpr std::size_t kLentRun = 16 * 1024;
template <Codable T>
Result<EncodedPieces> EncodeJSONPieces(const T& value) {
  return detail::EncodeJSONValuePieces(detail::TypeOf<T>(), &value);
}

/// Decodes the first JSON value of the body into target, reading the body no further
/// than the piece in which that value ends. The end of input before any value gives
/// ErrEOF() itself. Type errors let decoding go on and the first one is returned at
/// the end; malformed JSON and a bad date-time stop at once.
template <Codable T>
Status DecodeJSON(ByteSource& body, T& target) {
  return detail::DecodeJSONValue(body, detail::TypeOf<T>(), &target);
}

template <Codable T>
Status DecodeJSON(std::string_view text, T& target) {
  StringSource body{std::string(text)};
  return DecodeJSON(body, target);
}

/// JSON text without its line breaks: JSON allows them only between its tokens, so no
/// value changes, and a record as the server sent it fits one line.
CLARID_EXPORT std::string OneLineJSON(std::string_view text);

/// The JSON text of each element of the array under `key` in the object that is the
/// first value of `document`, as written (every member kept, also those no record field
/// holds) but for line breaks, which JSON allows only between tokens and which are left
/// out so that each element is one line. The key matches exactly, else without regard to
/// ASCII case, as decoding matches keys. No such member, or null, gives no element; text
/// that is no such JSON an error.
CLARID_EXPORT Result<std::vector<std::string>> ArrayElementsAsSent(std::string_view document,
                                                                   std::string_view key);

}  // namespace clarid::model
