// A WebSocket (RFC 6455) opened by the HTTP client over the same connection rules as
// every exchange: the dial of wire_connection.hpp (name lookup, proxy with a CONNECT
// tunnel, TLS with the client's trust). Messages are read one at a time on the calling
// thread; pings are answered while it waits.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "restclient/core/error_value.hpp"
#include "restclient/http/http_client.hpp"
#include "restclient/http/proxy_settings.hpp"
#include "restclient/http/wire_connection.hpp"

namespace clarid::http {

class WebSocket {
 public:
  virtual ~WebSocket() = default;
  // The next message, text or binary, as its bytes. None once the request's context was
  // cancelled and the close handshake is over. An error when the connection ended any
  // other way, the server closed it, no frame and no ping came for the idle time, or the
  // context's deadline passed; nothing more comes after that.
  virtual Result<std::optional<std::string>> Read() = 0;
};

struct WebSocketUpgrade {
  std::unique_ptr<WebSocket> socket;  // the server switched protocols
  std::unique_ptr<Response> refusal;  // or it answered otherwise: that answer, read whole
};

// What a client opens a WebSocket with: its proxies, its TLS state (made at first use),
// and the count of the connections it opened, when it keeps one.
struct WebSocketDialer {
  const ProxySettings& proxies;
  std::function<Result<std::shared_ptr<TlsContext>>()> tls;
  std::shared_ptr<std::atomic<std::uint64_t>> connections_opened;
};

// The opening is bounded by the request's deadline and its context; the opened socket by
// its context alone and by `idle_timeout` (none when not positive). Errors name the ws:// or wss:// address:
// Get "ws://127.0.0.1:1/stream": connection refused
Result<WebSocketUpgrade> OpenWebSocket(Request request, std::chrono::nanoseconds idle_timeout,
                                       const WebSocketDialer& dialer);

}  // namespace clarid::http
