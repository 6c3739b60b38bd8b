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

#include <clarid/core/error_value.hpp>
#include <clarid/restclient/http/http_client.hpp>
#include <clarid/restclient/http/websocket.hpp>
#include "restclient/http/internal/proxy_settings.hpp"
#include "restclient/http/internal/wire_connection.hpp"

namespace clarid::http_internal {

// What a client opens a WebSocket with: its proxies, its TLS state (made at first use),
// and the count of the connections it opened, when it keeps one.
struct WebSocketDialer {
  const ProxySettings& proxies;
  std::function<Result<std::shared_ptr<TlsContext>>()> tls;
  std::shared_ptr<std::atomic<std::uint64_t>> connections_opened;
};

// The opening is bounded by the request's deadline and its context; the opened socket by
// its context alone and by `idle_timeout` (none when not positive). Errors name the
// ws:// or wss:// address:
// Get "ws://127.0.0.1:1/stream": connection refused
Result<http::WebSocketUpgrade> OpenWebSocket(http::Request request,
                                             std::chrono::nanoseconds idle_timeout,
                                             const WebSocketDialer& dialer);

}  // namespace clarid::http_internal
