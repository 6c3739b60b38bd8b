/// @file
/// The operation description that a service method hands to the transport for one call.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include <clarid/core/context.hpp>
#include <clarid/core/error_value.hpp>
#include <clarid/core/formats.hpp>
#include <clarid/export.hpp>
#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/http/http_client.hpp>
#include <clarid/restclient/transport/client_response.hpp>
#include <clarid/restclient/transport/codecs.hpp>
#include <clarid/restclient/transport/request_builder.hpp>

namespace clarid::transport {

/// What a parameter object does for the transport: write itself into the request.
class CLARID_EXPORT RequestWriter {
 public:
  virtual ~RequestWriter() = default;
  virtual Status WriteToRequest(RequestBuilder& request, const Formats& formats) const = 0;
};

/// Reads the response with the consumer chosen for its media type; its outcome is the
/// outcome of the submit.
using ResponseReader = std::function<Status(ClientResponse& response, const Consumer& consumer)>;

/// Made per call; its names and lists are views of data that outlives every call (the
/// operation's static descriptor), so making one allocates nothing.
struct ClientOperation {
  std::string_view ID;
  std::string_view Method;
  std::string_view PathPattern;
  std::span<const std::string_view> ProducesMediaTypes;  ///< the answer's, sent as "Accept"
  std::span<const std::string_view> ConsumesMediaTypes;  ///< the request's; first non-empty counts
  std::span<const std::string_view> Schemes;
  std::shared_ptr<const auth::AuthInfoWriter> AuthInfo;  ///< may be absent
  const RequestWriter* Params = nullptr;                 ///< may be absent
  ResponseReader Reader;
  std::shared_ptr<clarid::Context>
      Context;  ///< when present, binds the exchange instead of the timeout
  std::shared_ptr<http::HttpClient> Client;  ///< when present, carries the exchange
};

}  // namespace clarid::transport
