/*
 * Lays out a request body as a sequence of views without copying it, adds up its length, and looks
 * up response headers; nothing here does any I/O.
 */
#include <clarid/restclient/http/http_client.hpp>

#include <algorithm>

#include <clarid/restclient/http/websocket.hpp>
#include "core/internal/ascii.hpp"
#include "restclient/http/internal/origin.hpp"

// Internals of the library that this file builds on.
namespace clarid::http {
using namespace internal;
}
namespace clarid {
using namespace internal;
}

namespace clarid::http {

std::string RequestUrl::String() const { return scheme + "://" + host + target; }

// The views point into the request's body and lent bytes, which must outlive them. Body "abcd"
// with "XY" lent at 2 gives "ab", "XY", "cd".
std::vector<std::string_view> BodyPieces(const Request& request) {
  std::vector<std::string_view> pieces;
  if (!request.body) return pieces;
  const std::string_view body(*request.body);
  std::size_t from = 0;
  for (const auto& lent : request.body_lent) {
    // An offset past the end counts as the end.
    const std::size_t at = std::min(lent.at, body.size());
    if (at > from) pieces.push_back(body.substr(from, at - from));
    pieces.push_back(lent.bytes);
    // Keeps an offset smaller than an earlier one from repeating body bytes.
    from = std::max(from, at);
  }
  // An empty body with nothing lent still yields one empty piece.
  if (from < body.size() || pieces.empty()) pieces.push_back(body.substr(from));
  return pieces;
}

std::size_t BodySize(const Request& request) {
  std::size_t size = request.body ? request.body->size() : 0;
  for (const auto& lent : request.body_lent) size += lent.bytes.size();
  return size;
}

// With repeated headers, the first match wins.
std::optional<std::string> Response::HeaderValue(std::string_view name) const {
  for (const auto& [key, value] : Headers()) {
    if (EqualsIgnoringCase(key, name)) return value;
  }
  return std::nullopt;
}

Result<WebSocketUpgrade> HttpClient::Upgrade(Request request, std::chrono::nanoseconds) {
  return Fail(RequestError(request.method, request.url, "this HTTP client opens no WebSocket"));
}

}  // namespace clarid::http
