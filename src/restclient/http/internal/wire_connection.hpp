// One connection to a server, plain or TLS, direct or through a proxy, on which
// exchanges are made one after the other. Every wait is bounded by the call's
// deadline and ends early when the call is cancelled. Boost stays behind this header:
// the Beast and Asio code of the client is compiled in the .cpp files of its parts
// (resolver, tls, direct_socket and the exchange in beast_connection.cpp).
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <clarid/core/error_value.hpp>
#include <clarid/restclient/http/http_client.hpp>
#include "restclient/http/internal/call_control.hpp"
#include "restclient/http/internal/origin.hpp"
#include "restclient/http/internal/proxy_settings.hpp"
#include "restclient/http/internal/request_head.hpp"
#include "restclient/tls/tls_context.hpp"

namespace clarid::http_internal {

struct ResponseHead {
  int status = 0;
  std::string reason;
  std::vector<http::Header> headers;

  // What http::Response::StatusText() says: "404 Not Found", or "404" without a reason.
  std::string StatusText() const {
    return std::to_string(status) + (reason.empty() ? "" : " " + reason);
  }
};

// A failure of sending or of waiting for the answer, and whether no byte of the request
// was handed to the socket, so that it may be sent once more on a new connection.
struct ExchangeFailure {
  ErrorValue cause;
  bool may_resend = false;
  // The connection broke while the request went out: the server may have answered
  // before it closed (a 401 to a large body), and that answer says more than the failure.
  bool answer_may_wait = false;
};

// The dialed stream in its Asio types (wire_stream.hpp).
struct WireStream;

// The kind of a call that must stop: cancelled, or out of time.
inline ErrorKind StopKind(const CallControl& control) {
  return control.Cancelled() ? ErrorKind::kCancelled : ErrorKind::kTimeout;
}

class WireConnection {
 public:
  // Looks up the host (of the proxy, when there is one), tries each address in turn,
  // opens the CONNECT tunnel for https through a proxy (for http too when
  // `always_tunnel`) and makes the TLS handshake. Without a lookup of its own, names go
  // to the system's resolver.
  static Result<std::unique_ptr<WireConnection>> Dial(const Origin& origin,
                                                      const std::optional<ProxyServer>& proxy,
                                                      const std::shared_ptr<TlsContext>& tls,
                                                      CallControl& control,
                                                      bool always_tunnel = false,
                                                      const http::NameLookup& lookup = {});
  ~WireConnection();

  [[nodiscard]] std::expected<void, ExchangeFailure> Send(const http::Request& request,
                                                          const HeadForm& form,
                                                          CallControl& control);
  [[nodiscard]] std::expected<ResponseHead, ExchangeFailure> ReadHead(bool head_request,
                                                                      CallControl& control);
  // Body bytes as they arrive, 0 at the end. The causes are plain ("unexpected EOF").
  Result<std::size_t> ReadBody(std::span<char> buffer, CallControl& control);

  bool BodyComplete() const;
  // Completes the body from bytes already received and from those that arrive until
  // `wait_until`, reading at most `limit` more of it: a server may send the end of a
  // chunked body a little after the rest. True when the body is then complete and the
  // connection may be kept; a connection whose body did not end so is not reused, and
  // one that closes after this answer is not waited for.
  bool FinishBody(std::size_t limit, CallControl::Clock::time_point wait_until);
  // The answer was read to its end, the server keeps the connection open, and nothing
  // beyond the answer arrived.
  bool Reusable() const;
  // Whether an idle connection is still open: a check that does not wait.
  bool LooksAlive();

  // For another protocol on a connection just dialed (WebSocket); no exchange was made on it.
  WireStream Stream();

 private:
  struct Impl;
  explicit WireConnection(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace clarid::http_internal
