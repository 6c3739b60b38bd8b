/// @file
/// A WebSocket (RFC 6455) as the HTTP client hands it out: messages read one at a time on
/// the calling thread, or the server's refusal of the upgrade.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <clarid/core/error_value.hpp>
#include <clarid/export.hpp>
#include <clarid/restclient/http/http_client.hpp>

namespace clarid::http {

/// An opened WebSocket, read by one thread at a time; dropping it closes the connection.
class CLARID_EXPORT WebSocket {
 public:
  virtual ~WebSocket() = default;
  /// The next message, text or binary, as its bytes. None once the request's context was
  /// cancelled and the close handshake is over. An error when the connection ended any
  /// other way, the server closed it, no frame and no ping came for the idle time, or the
  /// context's deadline passed; nothing more comes after that.
  virtual Result<std::optional<std::string>> Read() = 0;
};

/// The error of a WebSocket that the server closed with a close frame; the frame's code
/// tells why (1008: the server's policy refuses this client), for a program that branches
/// on it with As<WebSocketClosedError>().
class CLARID_EXPORT WebSocketClosedError : public TextError {
 public:
  WebSocketClosedError(std::string text, int close_code);
  ~WebSocketClosedError() override;
  int CloseCode() const { return close_code_; }

 private:
  int close_code_;
};

/// The outcome of HttpClient::Upgrade(): exactly one of the two is set.
struct WebSocketUpgrade {
  std::unique_ptr<WebSocket> socket;  ///< the server switched protocols
  std::unique_ptr<Response> refusal;  ///< or it answered otherwise: that answer, read whole
};

}  // namespace clarid::http
