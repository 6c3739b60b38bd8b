// A TLS connection as an Asio stream, over a session of the TLS module: Beast reads and
// writes it as any stream, and each step that must wait waits for the socket in the
// connection's event loop. Templates, so an implementation header (.ipp): it names Boost,
// so only .cpp files of the HTTP client include it.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include <boost/asio/buffer.hpp>
#include <boost/asio/compose.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/system/error_code.hpp>

#include <clarid/core/error_value.hpp>
#include "restclient/http/internal/call_control.hpp"
#include "restclient/tls/module_abi.hpp"

namespace clarid::http_internal {

// The error of a step that failed: system errors as the system's, OpenSSL's in a
// category whose texts come from the module, a connection that ended without
// close_notify as TlsTruncated().
boost::system::error_code TlsStepError(const TlsStep& step);
const boost::system::error_code& TlsTruncated();

// Why a handshake failed: the verify error of the certificate when there is one, else
// the cause of the failed wait.
ErrorValue HandshakeFailure(TlsSession& session, const boost::system::error_code& ec,
                            const CallControl& control);

class SecureStream {
 public:
  // The names that Asio's and Beast's stream rules look up, so in their spelling.
  using socket_type = boost::asio::ip::tcp::socket;  // NOLINT(readability-identifier-naming)
  using executor_type = socket_type::executor_type;  // NOLINT(readability-identifier-naming)
  using next_layer_type = socket_type;               // NOLINT(readability-identifier-naming)
  using lowest_layer_type =                          // NOLINT(readability-identifier-naming)
      socket_type::lowest_layer_type;

  // The socket is made non-blocking for good: the session reads and writes it itself.
  SecureStream(socket_type socket, std::unique_ptr<TlsSession> session)
      : socket_(std::move(socket)), session_(std::move(session)) {
    boost::system::error_code ignored;
    socket_.native_non_blocking(true, ignored);
  }
  SecureStream(SecureStream&&) = default;
  SecureStream& operator=(SecureStream&&) = default;

  executor_type get_executor() noexcept { return socket_.get_executor(); }
  socket_type& next_layer() { return socket_; }
  lowest_layer_type& lowest_layer() { return socket_.lowest_layer(); }
  TlsSession& session() { return *session_; }

  template <class Handler>
  auto async_handshake(Handler&& handler) {
    return RunStep([](TlsSession& s) { return s.Handshake(); }, std::forward<Handler>(handler));
  }

  template <class Handler>
  auto async_shutdown(Handler&& handler) {
    return RunStep([](TlsSession& s) { return s.Shutdown(); }, std::forward<Handler>(handler));
  }

  // As TCP's read_some and write_some: the first buffer that is not empty, in part.
  template <class MutableBuffers, class Handler>
  auto async_read_some(const MutableBuffers& buffers, Handler&& handler) {
    const boost::asio::mutable_buffer into = FirstOf<boost::asio::mutable_buffer>(buffers);
    return RunStep(
        [into](TlsSession& s) {
          if (into.size() == 0) return TlsStep{};
          return s.Read(static_cast<char*>(into.data()), into.size());
        },
        std::forward<Handler>(handler));
  }

  template <class ConstBuffers, class Handler>
  auto async_write_some(const ConstBuffers& buffers, Handler&& handler) {
    const boost::asio::const_buffer from = FirstOf<boost::asio::const_buffer>(buffers);
    return RunStep(
        [from](TlsSession& s) {
          if (from.size() == 0) return TlsStep{};
          return s.Write(static_cast<const char*>(from.data()), from.size());
        },
        std::forward<Handler>(handler));
  }

  // One read that does not wait: 0 and would_block when nothing can be read now.
  template <class MutableBuffers>
  std::size_t read_some(const MutableBuffers& buffers, boost::system::error_code& ec) {
    const auto into = FirstOf<boost::asio::mutable_buffer>(buffers);
    const TlsStep step =
        into.size() == 0 ? TlsStep{} : session_->Read(static_cast<char*>(into.data()), into.size());
    if (step.kind == TlsStep::Kind::kWantRead || step.kind == TlsStep::Kind::kWantWrite) {
      ec = boost::asio::error::would_block;
      return 0;
    }
    ec = TlsStepError(step);
    return step.bytes;
  }

 private:
  template <class Buffer, class Buffers>
  static Buffer FirstOf(const Buffers& buffers) {
    for (auto it = boost::asio::buffer_sequence_begin(buffers);
         it != boost::asio::buffer_sequence_end(buffers); ++it) {
      Buffer buffer(*it);
      if (buffer.size() != 0) return buffer;
    }
    return Buffer();
  }

  // Takes the step until it no longer waits for the socket. A step done at once still
  // completes through the event loop, as Asio's rules for handlers want.
  template <class Step, class Handler>
  auto RunStep(Step step, Handler&& handler) {
    return boost::asio::async_compose<Handler, void(boost::system::error_code, std::size_t)>(
        [this, step, started = false](auto& self, boost::system::error_code waited = {}) mutable {
          const bool first = !started;
          started = true;
          if (waited) return self.complete(waited, 0);
          const TlsStep done = step(*session_);
          if (done.kind == TlsStep::Kind::kWantRead) {
            return socket_.async_wait(socket_type::wait_read, std::move(self));
          }
          if (done.kind == TlsStep::Kind::kWantWrite) {
            return socket_.async_wait(socket_type::wait_write, std::move(self));
          }
          if (first) {
            return boost::asio::post(socket_.get_executor(),
                                     [self = std::move(self), done]() mutable {
                                       self.complete(TlsStepError(done), done.bytes);
                                     });
          }
          self.complete(TlsStepError(done), done.bytes);
        },
        handler, socket_);
  }

  socket_type socket_;
  std::unique_ptr<TlsSession> session_;
};

// How a WebSocket over TLS ends its connection: with TLS's close_notify.
template <class Handler>
void async_teardown(boost::beast::role_type, SecureStream& stream, Handler&& handler) {
  stream.async_shutdown([handler = std::forward<Handler>(handler)](
                            boost::system::error_code ec, std::size_t) mutable { handler(ec); });
}

}  // namespace clarid::http_internal
