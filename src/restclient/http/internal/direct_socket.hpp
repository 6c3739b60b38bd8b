// A plain connection's socket used without the event loop. It names Boost, so only .cpp
// files of the HTTP client include it.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/system/error_code.hpp>

#include "restclient/http/internal/call_control.hpp"

namespace clarid::http_internal {

// When a receive polls the socket for a short while before it sleeps. A server on the
// same machine or a near network answers in tens of microseconds, and putting the
// thread to sleep and waking it again costs more than that (most of a loopback exchange
// on a virtual machine, whose idle processor leaves the guest). So a connection polls
// for up to kWindow as long as its answers come within it; after kMissesBeforeRest
// misses in a row it sleeps at once, polling again once every kRestReceives + 1
// receives to see whether answers have become quicker. A distant server so costs a few
// windows of processor time per connection, not one per call.
class ReceivePolling {
 public:
  static constexpr std::chrono::microseconds kWindow{100};
  static constexpr unsigned kMissesBeforeRest = 4;
  static constexpr unsigned kRestReceives = 64;

  // Whether the next receive polls.
  bool Next() {
    if (misses_ < kMissesBeforeRest) return true;
    if (rest_left_ == 0) return true;  // the probe after a rest
    --rest_left_;
    return false;
  }
  void Hit() { misses_ = 0; }
  void Miss() {
    if (misses_ < kMissesBeforeRest) ++misses_;
    if (misses_ == kMissesBeforeRest) rest_left_ = kRestReceives;
  }

 private:
  unsigned misses_ = 0;
  unsigned rest_left_ = 0;
};

// The only code that sets a plain socket's blocking mode and receive timeout, and the
// one that knows what they are now. A receive of a call that may poll
// (CallControl::PollsReceives) polls as ReceivePolling says, then waits
// in blocking mode with a timeout of at most the time left, so one receive waits for
// the answer (no turn of the loop), and a cancellation shuts the socket down, which
// ends it at once. Every asynchronous operation makes the socket non-blocking again:
// the event loop tells this class so (`Async`) before it starts one.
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
  // Polls for up to the window (less when the deadline is nearer): the bytes received,
  // 0 at the end of the stream, -1 with errno set on failure, and -1 with EAGAIN when
  // nothing came in time.
  long PollReceive(int fd, void* data, std::size_t size, const CallControl& control);

  bool blocking_ = false;
  ReceivePolling polling_;
  std::chrono::microseconds receive_wait_{0};  // zero when not known
};

}  // namespace clarid::http_internal
