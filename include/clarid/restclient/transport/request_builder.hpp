/// @file
/// The request under construction inside the transport: a parameter object writes its
/// parameters into it, then an authentication writer its credentials.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <clarid/core/byte_stream.hpp>
#include <clarid/core/error_value.hpp>
#include <clarid/export.hpp>
#include <clarid/model/codec.hpp>

namespace clarid::transport {

/// Header names as they are stored and sent: each dash-separated word with an
/// upper-case first letter and the rest lower case ("x-clarid-key" gives "X-Clarid-Key").
CLARID_EXPORT std::string CanonicalHeaderName(std::string_view name);

class CLARID_EXPORT RequestBuilder {
 public:
  using Values = std::vector<std::string>;
  using Files = std::vector<std::shared_ptr<NamedByteSource>>;

  RequestBuilder(std::string path_pattern, std::string method, std::chrono::nanoseconds timeout);

  void SetTimeout(std::chrono::nanoseconds timeout) { timeout_ = timeout; }
  /// Each set replaces earlier values under that name.
  void SetHeaderParam(std::string_view name, Values values);
  void SetQueryParam(std::string name, Values values);
  void SetFormParam(std::string name, Values values);
  void SetPathParam(std::string name, std::string value);
  /// Fails before anything is sent when a stream is missing, is a directory on disk or
  /// can no longer be looked up by its name.
  Status SetFileParam(std::string name, Files files);
  void SetBodyParam(std::shared_ptr<const model::Encodable> body) { body_ = std::move(body); }

  const std::string& PathPattern() const { return path_pattern_; }
  const std::string& Method() const { return method_; }
  std::chrono::nanoseconds Timeout() const { return timeout_; }
  const std::map<std::string, Values>& Headers() const { return headers_; }
  /// Hands the headers over once the request is built from them.
  std::map<std::string, Values> TakeHeaders() { return std::move(headers_); }
  const std::map<std::string, Values>& Query() const { return query_; }
  const std::map<std::string, Values>& FormFields() const { return form_; }
  const std::map<std::string, std::string>& PathParams() const { return path_params_; }
  const std::map<std::string, Files>& FileFields() const { return files_; }
  const std::shared_ptr<const model::Encodable>& Body() const { return body_; }

 private:
  std::string path_pattern_;
  std::string method_;
  std::chrono::nanoseconds timeout_;
  std::map<std::string, Values> headers_;
  std::map<std::string, Values> query_;
  std::map<std::string, Values> form_;
  std::map<std::string, std::string> path_params_;
  std::map<std::string, Files> files_;
  std::shared_ptr<const model::Encodable> body_;
};

}  // namespace clarid::transport
