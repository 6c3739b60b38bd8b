// The system calls of a plain connection that bypass the event loop.
#include "restclient/http/internal/direct_socket.hpp"

#include <sched.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>

#include <algorithm>
#include <boost/asio/error.hpp>
#include <boost/beast/core/read_size.hpp>
#include <boost/beast/http/error.hpp>
#include <cerrno>

namespace clarid::http_internal {

using boost::system::error_code;
namespace asio = boost::asio;

// Hands head and body to the system in one gathered call that never waits. Every failure comes
// back as 0, the same as nothing taken, because Write then sends the rest asynchronously and that
// way reports the error. With a 200-byte head and a 1000-byte body, a result of 700 leaves Write
// the last 500 body bytes.
std::size_t DirectSocket::SendNow(asio::ip::tcp::socket& socket, std::string_view head,
                                  std::string_view body) {
  iovec parts[2] = {{const_cast<char*>(head.data()), head.size()},
                    {const_cast<char*>(body.data()), body.size()}};
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = 2;
  // Without MSG_NOSIGNAL, a peer that has closed would raise SIGPIPE, which ends the process by
  // default.
  const ssize_t n = ::sendmsg(socket.native_handle(), &message, MSG_DONTWAIT | MSG_NOSIGNAL);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// Sets the socket's receive timeout to the time left, at most kReceiveSlice, when the
// one it has could outlast the deadline; timed_out when no time is left.
error_code DirectSocket::LimitReceiveWait(asio::ip::tcp::socket& socket,
                                          const CallControl& control) {
  auto wait = kReceiveSlice;
  if (control.Deadline() != CallControl::Clock::time_point::max()) {
    const auto left = control.Deadline() - CallControl::Clock::now();
    if (left <= CallControl::Clock::duration::zero()) return asio::error::timed_out;
    // Rounded up, since a zero SO_RCVTIMEO means no timeout at all: 400 ns left become 1 µs, not
    // an endless wait.
    wait = std::min(wait, std::chrono::ceil<std::chrono::microseconds>(left));
  }
  // Zero stands for a timeout not known to fit. A shorter one may stay, as waking early costs just
  // another round: 40 ms in place serves when 90 ms are left.
  if (receive_wait_ != std::chrono::microseconds::zero() && receive_wait_ <= wait) return {};
  const timeval limit{static_cast<time_t>(wait.count() / 1000000),
                      static_cast<suseconds_t>(wait.count() % 1000000)};
  if (::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) {
    return error_code(errno, asio::error::get_system_category());
  }
  receive_wait_ = wait;
  return {};
}

long DirectSocket::PollReceive(int fd, void* data, std::size_t size, const CallControl& control) {
  const auto end =
      std::min(CallControl::Clock::now() + ReceivePolling::kWindow, control.Deadline());
  for (;;) {
    const ssize_t n = ::recv(fd, data, size, MSG_DONTWAIT);
    // The end of the stream and real errors count as hits too, since waiting longer would not
    // change them.
    if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      polling_.Hit();
      return n;
    }
    // A cancellation shuts the socket down, which the next poll sees as the end.
    if (CallControl::Clock::now() >= end) break;
    // Lets a server that shares this processor run; returns at once when none waits.
    ::sched_yield();
  }
  polling_.Miss();
  // Set afresh because the calls since recv may have changed errno, and Receive recognises a
  // missed poll by EAGAIN.
  errno = EAGAIN;
  return -1;
}

error_code DirectSocket::Receive(asio::ip::tcp::socket& socket, boost::beast::flat_buffer& buffer,
                                 CallControl& control) {
  if (control.StopCause()) return asio::error::operation_aborted;
  const std::size_t size = boost::beast::read_size(buffer, 65536);
  if (size == 0) return boost::beast::http::error::buffer_overflow;
  const auto space = buffer.prepare(size);
  const int fd = socket.native_handle();
  // Asynchronous operations leave the descriptor non-blocking, and there recv would return at once
  // and ignore SO_RCVTIMEO.
  if (!blocking_) {
    error_code ec;
    socket.non_blocking(false, ec);
    if (ec) return ec;
    blocking_ = true;
  }
  // The shutdown wakes a blocked recv, which then returns 0. The result is eof even for a
  // cancelled call; causeOf asks StopCause first and so names the cancellation.
  control.SetInterrupt([fd] { ::shutdown(fd, SHUT_RDWR); });
  error_code result;
  for (bool poll = control.PollsReceives() && polling_.Next();; poll = false) {
    if ((result = LimitReceiveWait(socket, control))) break;
    const ssize_t n = poll ? PollReceive(fd, space.data(), space.size(), control)
                           : ::recv(fd, space.data(), space.size(), 0);
    if (n > 0) {
      buffer.commit(static_cast<std::size_t>(n));
      break;
    }
    if (n == 0) {
      result = asio::error::eof;
      break;
    }
    if (errno == EINTR || (poll && errno == EAGAIN)) continue;  // a poll that missed: sleep
    if (errno == EAGAIN || errno == EWOULDBLOCK) {  // one slice waited: look at the time
      // Forgetting the timeout makes the next round set one for the time now left, or return
      // timed_out. Otherwise a short one from an earlier call would keep waking this wait.
      receive_wait_ = std::chrono::microseconds::zero();
      continue;
    }
    result = error_code(errno, asio::error::get_system_category());
    break;
  }
  // Takes the lock the callback runs under, so no later cancellation can shut down a descriptor
  // number that has since been reused.
  control.ClearInterrupt();
  return result;
}

bool DirectSocket::ReceiveAvailable(asio::ip::tcp::socket& socket,
                                    boost::beast::flat_buffer& buffer, std::size_t most) {
  auto space = buffer.prepare(most);
  const ssize_t n = ::recv(socket.native_handle(), space.data(), space.size(), MSG_DONTWAIT);
  // No data, end of stream and error look alike here; without the commit, the buffer's readable
  // bytes stay as they were.
  if (n <= 0) return false;
  buffer.commit(static_cast<std::size_t>(n));
  return true;
}

// An idle connection should have nothing to read, so only "would block" passes. A result of 0
// means the peer closed, and a waiting byte belongs to no request and would be taken for the next
// answer.
bool DirectSocket::LooksAlive(asio::ip::tcp::socket& socket) {
  char byte;
  const auto n = ::recv(socket.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

}  // namespace clarid::http_internal
