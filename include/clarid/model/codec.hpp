/// @file
/// How the transport reaches the records' JSON and XML forms without knowing the
/// record types: a body parameter is Encodable, a payload to fill is Decodable.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <clarid/core/byte_stream.hpp>
#include <clarid/core/error_value.hpp>
#include <clarid/export.hpp>

namespace clarid::model {

/// A list of references to records; absent (nullopt) differs from empty, and an
/// element may be absent (nullptr) too.
template <class T>
using RefList = std::optional<std::vector<std::shared_ptr<T>>>;

/// An encoded form in pieces: `text`, with long runs of the record's own text lent
/// instead of copied, each belonging before the byte of `text` at `at`. The runs point
/// into the record, which must outlive them.
struct EncodedPieces {
  struct Lent {
    std::size_t at = 0;
    std::string_view run;
  };
  std::string text;
  std::vector<Lent> lent;
};

class CLARID_EXPORT Encodable {
 public:
  virtual ~Encodable() = default;
  virtual std::string TypeName() const = 0;
  /// The JSON form without the final line feed; fails for a date-time out of range.
  virtual Result<std::string> EncodeJSON() const = 0;
  /// The same form in pieces, so that a large text is not held twice; whole by default.
  virtual Result<EncodedPieces> EncodeJSONPieces() const {
    auto json = EncodeJSON();
    if (!json) return Fail(json.error());
    return EncodedPieces{std::move(*json), {}};
  }
  virtual Result<std::string> EncodeXML() const = 0;
};

class CLARID_EXPORT Decodable {
 public:
  virtual ~Decodable() = default;
  virtual std::string TypeName() const = 0;
  /// Decodes the first JSON value of the stream and reads no further than its end.
  /// The end of input before any value is reported as ErrEOF() itself.
  virtual Status DecodeJSON(ByteSource& body) = 0;
  virtual Status DecodeXML(ByteSource& body) = 0;
};

}  // namespace clarid::model
