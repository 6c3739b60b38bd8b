/// @file
/// The raw response handed to a response reader: status, headers and the body as a
/// byte stream, valid until submit returns.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <clarid/core/byte_stream.hpp>
#include <clarid/export.hpp>
#include <clarid/restclient/http/http_client.hpp>

namespace clarid::transport {

/// What stays of a response once its exchange is over: kept by errors that refer to it.
struct ResponseSnapshot {
  int code = 0;
  std::string status_text;
  std::vector<http::Header> headers;
};

class CLARID_EXPORT ClientResponse {
 public:
  /// `body` replaces the response's own body when given (the debug dump has read it).
  explicit ClientResponse(http::Response& response, ByteSource* body = nullptr)
      : response_(response), body_(body ? body : &response.Body()) {}

  int Code() const { return response_.StatusCode(); }
  std::string Message() const { return response_.StatusText(); }
  std::optional<std::string> GetHeader(std::string_view name) const {
    return response_.HeaderValue(name);
  }
  ByteSource& Body() { return *body_; }
  /// A redirect led to another origin, where the credentials were not sent.
  bool CredentialsLeftBehind() const { return response_.CredentialsLeftBehind(); }
  /// The same response with `body` in place of its own, for a reader that has read it.
  ClientResponse WithBody(ByteSource& body) const { return ClientResponse(response_, &body); }
  std::shared_ptr<const ResponseSnapshot> Snapshot() const {
    return std::make_shared<const ResponseSnapshot>(
        ResponseSnapshot{Code(), Message(), response_.Headers()});
  }

 private:
  http::Response& response_;
  ByteSource* body_;
};

}  // namespace clarid::transport
