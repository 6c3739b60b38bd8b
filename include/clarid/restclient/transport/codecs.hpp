/// @file
/// Consumers decode a response body into a record, producers encode a body parameter,
/// both chosen by media type.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <clarid/core/byte_stream.hpp>
#include <clarid/core/error_value.hpp>
#include <clarid/export.hpp>
#include <clarid/model/codec.hpp>

namespace clarid::transport {

inline constexpr const char* kJSONMime = "application/json";
inline constexpr const char* kMultipartFormMime = "multipart/form-data";

/// A consumer's refusal of a record: the body's media type has no record form (text, raw
/// bytes). Its text names the record and the consumer: "model::Error is not supported by
/// the text consumer".
class CLARID_EXPORT RecordRefusedError final : public TextError {
 public:
  using TextError::TextError;
};

class CLARID_EXPORT Consumer {
 public:
  virtual ~Consumer() = default;
  /// The end of input before any data is reported as ErrEOF() itself.
  virtual Status Consume(ByteSource& body, model::Decodable& target) const = 0;
};

class CLARID_EXPORT Producer {
 public:
  virtual ~Producer() = default;
  virtual Status Produce(ByteSink& sink, const model::Encodable& value) const = 0;
  /// A request body in memory, in pieces: long runs of the value's own text may be lent
  /// instead of copied, so the value must outlive the body. Whole by default.
  virtual Result<model::EncodedPieces> ProducePieces(const model::Encodable& value) const;
};

/// The five media types of the REST client, by lower-case name.
using Consumers = std::map<std::string, std::shared_ptr<const Consumer>, std::less<>>;
using Producers = std::map<std::string, std::shared_ptr<const Producer>, std::less<>>;
CLARID_EXPORT Consumers DefaultConsumers();
CLARID_EXPORT Producers DefaultProducers();

/// A sink that keeps what it is given.
class CLARID_EXPORT StringSink : public ByteSink {
 public:
  Status Write(std::span<const char> bytes) override {
    bytes_.append(bytes.data(), bytes.size());
    return {};
  }
  /// Takes a whole string as what was written, without copying it when nothing was yet.
  void Adopt(std::string bytes) {
    if (bytes_.empty()) {
      bytes_ = std::move(bytes);
    } else {
      bytes_ += bytes;
    }
  }
  std::string& Bytes() { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace clarid::transport
