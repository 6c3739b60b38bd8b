// A plain connection's socket used without the event loop. An implementation header
// (.ipp): it names Boost, so only .cpp files of the HTTP client include it.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/system/error_code.hpp>

#include "restclient/http/internal/call_control.hpp"

namespace clarid::http::internal {

// The only code that sets a plain socket's blocking mode and receive timeout, and the
// one that knows what they are now. A receive waits in blocking mode with a timeout of
// at most the time left, so one receive waits for the answer (no speculative read, no
// turn of the loop), and a cancellation shuts the socket down, which ends it at once.
// Every asynchronous operation makes the socket non-blocking again: the event loop
// tells this class so (`Async`) before it starts one.
class DirectSocket {
 public:
  // The longest single wait of a receive; a call with more time left waits again, so
  // the timeout is set once per connection, not once per call.
  static constexpr std::chrono::microseconds kReceiveSlice = std::chrono::seconds(1);

  // Before an asynchronous operation on the socket.
  void Async() { blocking_ = false; }

  // Hands as much of the head and body to the system as it takes now, without waiting;
  // 0 when it takes nothing or fails (the event loop then waits and reports).
  static std::size_t SendNow(boost::asio::ip::tcp::socket& socket, std::string_view head,
                             std::string_view body);

  // One receive into the buffer on the calling thread, as much as Beast would ask for,
  // within the call's deadline; eof at the end of the stream.
  boost::system::error_code Receive(boost::asio::ip::tcp::socket& socket,
                                    boost::beast::flat_buffer& buffer, CallControl& control);

  // Takes what the system received already, without waiting; false when nothing was there.
  static bool ReceiveAvailable(boost::asio::ip::tcp::socket& socket,
                               boost::beast::flat_buffer& buffer, std::size_t most);

  // Whether an idle socket is still open: nothing arrived and the peer did not close.
  static bool LooksAlive(boost::asio::ip::tcp::socket& socket);

 private:
  boost::system::error_code LimitReceiveWait(boost::asio::ip::tcp::socket& socket,
                                             const CallControl& control);

  bool blocking_ = false;
  std::chrono::microseconds receive_wait_{0};  // zero when not known
};

}  // namespace clarid::http::internal
