// The small pieces of the HTTP client's interface: a request URL's text, body makers,
// header lookup, and the default answer of a client that opens no WebSocket.
#include <clarid/restclient/http/http_client.hpp>

#include <clarid/restclient/http/websocket.hpp>
#include "core/internal/ascii.hpp"
#include "restclient/http/internal/origin.hpp"

namespace clarid::http {
using namespace http_internal;
}
namespace clarid {
using namespace core_internal;
}

namespace clarid::http {

std::string RequestUrl::String() const { return scheme + "://" + host + target; }

Body Body::Text(std::string text) {
  auto kept = std::make_shared<const std::string>(std::move(text));
  Body body;
  body.pieces.emplace_back(*kept);
  body.owner = std::move(kept);
  return body;
}

Body Body::Streamed(std::shared_ptr<ByteSource> source) {
  Body body;
  body.stream = std::move(source);
  return body;
}

std::size_t Body::Size() const {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  return size;
}

std::optional<std::string> Response::HeaderValue(std::string_view name) const {
  if (const std::string* value = FindIgnoringCase(Headers(), name)) return *value;
  return std::nullopt;
}

Result<WebSocketUpgrade> HttpClient::Upgrade(Request request, std::chrono::nanoseconds) {
  return Fail(RequestError(request.method, request.url, "this HTTP client opens no WebSocket"));
}

}  // namespace clarid::http
