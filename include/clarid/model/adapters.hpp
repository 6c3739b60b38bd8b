/// @file
/// Type-erased views of a record (or list) for the transport, which encodes body
/// parameters and fills payloads without knowing their types.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include <clarid/model/codec.hpp>
#include <clarid/model/field_table.hpp>
#include <clarid/model/json_codec.hpp>
#include <clarid/model/xml_codec.hpp>

namespace clarid::model {

namespace detail {

template <Codable T>
class EncodableValue final : public Encodable {
 public:
  explicit EncodableValue(std::shared_ptr<const T> value) : value_(std::move(value)) {}
  std::string TypeName() const override { return model::TypeName<T>(); }
  Result<std::string> EncodeJSON() const override {
    if (!value_) return std::string("null");
    return model::EncodeJSON(*value_);
  }
  Result<EncodedPieces> EncodeJSONPieces() const override {
    if (!value_) return EncodedPieces{"null", {}};
    return model::EncodeJSONPieces(*value_);
  }
  Result<std::string> EncodeXML() const override {
    if (!value_) return std::string();
    return model::EncodeXML(*value_);
  }

 private:
  std::shared_ptr<const T> value_;
};

template <Codable T>
class DecodableTarget final : public Decodable {
 public:
  explicit DecodableTarget(T& target) : target_(target) {}
  std::string TypeName() const override { return model::TypeName<T>(); }
  Status DecodeJSON(ByteSource& body) override { return model::DecodeJSON(body, target_); }
  Status DecodeXML(ByteSource& body) override { return model::DecodeXML(body, target_); }

 private:
  T& target_;
};

}  // namespace detail

/// T may be const-qualified; an absent value encodes as JSON null.
template <class T>
requires Codable<std::remove_const_t<T>> std::shared_ptr<const Encodable> MakeEncodable(
    std::shared_ptr<T> value) {
  using Value = std::remove_const_t<T>;
  return std::make_shared<const detail::EncodableValue<Value>>(
      std::shared_ptr<const Value>(std::move(value)));
}

/// The target must outlive the returned object.
template <Codable T>
std::unique_ptr<Decodable> MakeDecodable(T& target) {
  return std::make_unique<detail::DecodableTarget<T>>(target);
}

}  // namespace clarid::model
