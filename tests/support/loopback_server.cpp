/*
 * Runs a small threaded HTTP server: AcceptLoop takes connections on its own thread, and Serve
 * runs the handler for each on a worker thread, after the TLS handshake if there is one. A
 * ServerConnection buffers what arrives in pending_; Fill appends to it, Take and TakeLine cut
 * from its front, and ReadHead and ReadRequest build on those. Completed requests go back to the
 * server through Record. mutex_ guards the request list and the set of open sockets, which the
 * workers and the destructor share. Shutdown depends on its order: stop accepting, wake the
 * workers, join them, then close the descriptors.
 */
#include "support/loopback_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace clarid::testsupport {
namespace {

using namespace std::chrono_literals;

// Set as the receive and send timeout of each accepted socket, so it bounds one blocked call, not
// a whole request.
constexpr int kSilenceSeconds = 10;
// Hold checks this only between reads, so a hold may overrun it by the length of one read.
constexpr auto kLongestHold = 60s;

std::string_view ReasonFor(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 404:
      return "Not Found";
    default:
      return "Status";
  }
}

// The header lines of a request head ("Name: value", the value without leading blanks).
std::vector<std::pair<std::string, std::string>> HeadersOf(std::string_view head) {
  std::vector<std::pair<std::string, std::string>> headers;
  // Skips the request line: in "GET / HTTP/1.1\r\n" the break is at 14, so the headers start at
  // 16. The caller must pass a head that holds at least one line break, as ReadHead's result does.
  std::size_t start = head.find("\r\n") + 2;
  while (start < head.size()) {
    const auto end = head.find("\r\n", start);
    if (end == std::string_view::npos || end == start) break;
    const std::string_view line = head.substr(start, end - start);
    const auto colon = line.find(':');
    if (colon != std::string_view::npos) {
      auto value = line.substr(colon + 1);
      while (value.starts_with(' ')) value.remove_prefix(1);
      headers.emplace_back(line.substr(0, colon), value);
    }
    start = end + 2;
  }
  return headers;
}

}  // namespace

// A TLS connection ends as an orderly server ends it: with its close_notify, so the
// client sees the end of the stream and not a truncation. A client that is gone already
// must not end the test process with SIGPIPE: the signal is held on this thread and
// taken back.
ServerConnection::~ServerConnection() {
  if (!ssl_) return;
  sigset_t pipe, previous;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &previous);
  SSL_shutdown(ssl_);
  // A zero timeout makes sigtimedwait a poll: it takes a pending SIGPIPE or returns at once. This
  // must come before the old mask is restored, or the pending signal could be delivered then.
  const timespec now{};
  while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  SSL_free(ssl_);
}

// Does one read and appends it to pending_. End of stream, timeout and error all give false, so
// the callers can't tell them apart.
bool ServerConnection::Fill() {
  char chunk[16384];
  const int n = ssl_ ? SSL_read(ssl_, chunk, sizeof chunk)
                     : static_cast<int>(::recv(fd_, chunk, sizeof chunk, 0));
  if (n <= 0) return false;
  pending_.append(chunk, static_cast<std::size_t>(n));
  return true;
}

// Reads until n bytes are buffered and leaves the surplus in pending_, so the start of a following
// request that came in the same read isn't lost. On failure the partial data stays buffered too.
std::optional<std::string> ServerConnection::Take(std::size_t n) {
  while (pending_.size() < n) {
    if (!Fill()) return std::nullopt;
  }
  std::string taken = pending_.substr(0, n);
  pending_.erase(0, n);
  return taken;
}

// The returned line keeps its "\r\n". Searching the whole buffer after each read also finds a
// break whose two bytes came in separate reads.
std::optional<std::string> ServerConnection::TakeLine() {
  std::size_t end;
  while ((end = pending_.find("\r\n")) == std::string::npos) {
    if (!Fill()) return std::nullopt;
  }
  return Take(end + 2);
}

std::optional<std::string> ServerConnection::ReadHead() {
  std::string head;
  for (;;) {
    auto line = TakeLine();
    if (!line) return std::nullopt;
    head += *line;
    if (*line == "\r\n") return head;
  }
}

// Content-Length wins over chunked coding, and with neither the body stays empty. A request is
// recorded only once its body is complete; one cut short gives nullopt and leaves no record.
std::optional<RecordedRequest> ServerConnection::ReadRequest() {
  RecordedRequest request;
  auto head = ReadHead();
  if (!head) return std::nullopt;
  request.head = std::move(*head);
  const auto first_space = request.head.find(' ');
  const auto second_space = request.head.find(' ', first_space + 1);
  request.method = request.head.substr(0, first_space);
  // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so this takes 10 - 3 - 1 = 6 characters
  // from 4: "/a?b=1".
  request.target = request.head.substr(first_space + 1, second_space - first_space - 1);
  request.headers = HeadersOf(request.head);
  if (auto length = request.Header("Content-Length")) {
    auto body = Take(std::stoul(*length));
    if (!body) return std::nullopt;
    request.body = *body;
  } else if (auto coding = request.Header("Transfer-Encoding"); coding == "chunked") {
    for (;;) {
      auto size_line = TakeLine();
      if (!size_line) return std::nullopt;
      // Parsing stops at the first character that is no hex digit, so the line break or a chunk
      // extension is ignored: "1a\r\n" gives 26.
      const auto size = std::stoul(*size_line, nullptr, 16);
      // The 2 extra bytes are the line break after the data. For the last chunk, of size 0, they
      // are the closing blank line, which would otherwise be left in front of the next request.
      auto data = Take(size + 2);
      if (!data) return std::nullopt;
      if (size == 0) break;
      request.body += data->substr(0, size);
    }
  }
  server_.Record(request);
  return request;
}

bool ServerConnection::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    // Pieces of at most 65536 bytes keep the length within the int that SSL_write takes. A short
    // write only advances the view, and the loop sends the rest.
    const std::size_t piece = std::min<std::size_t>(bytes.size(), 1 << 16);
    const int n = ssl_ ? SSL_write(ssl_, bytes.data(), static_cast<int>(piece))
                       : static_cast<int>(::send(fd_, bytes.data(), piece, MSG_NOSIGNAL));
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads the raw socket even under TLS, so what it discards never reaches the TLS session; use it
// when nothing more is to be read from the connection.
bool ServerConnection::WaitForClose() {
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n == 0) return true;
    // Only the timeout counts as silence; another error, such as a reset by the client, counts as
    // closed.
    if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
  }
}

// Waits on the stop pipe instead of sleeping. Nobody drains the pipe, so after the stop this
// returns false at once on every connection.
bool ServerConnection::Pause(std::chrono::milliseconds how_long) const {
  pollfd stop{server_.stop_pipe_[0], POLLIN, 0};
  return ::poll(&stop, 1, static_cast<int>(how_long.count())) == 0;
}

void ServerConnection::Hold() {
  // Each read waits at most the silence limit; the server's stop shuts the socket down.
  const auto until = std::chrono::steady_clock::now() + kLongestHold;
  while (std::chrono::steady_clock::now() < until && !server_.stopping_) {
    char chunk[4096];
    const int n = ssl_ ? SSL_read(ssl_, chunk, sizeof chunk)
                       : static_cast<int>(::recv(fd_, chunk, sizeof chunk, 0));
    if (n == 0) return;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return;
  }
}

// Only arms the reset: with a zero linger time, the close() in Serve drops unsent data and sends
// RST instead of FIN.
void ServerConnection::Reset() {
  linger abrupt{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
}

void ServerConnection::CloseOrderly() {
  if (ssl_) SSL_shutdown(ssl_);
  ::shutdown(fd_, SHUT_WR);
}

LoopbackServer::LoopbackServer(Handler handler, Options options)
    : handler_(std::move(handler)), options_(options) {
  // Failures here and below don't throw; they leave listen_fd_ at -1 and no thread running, which
  // Listening() reports.
  if (::pipe2(stop_pipe_, O_CLOEXEC) != 0) return;
  const int family = options.ipv6 ? AF_INET6 : AF_INET;
  listen_fd_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) return;
  sockaddr_storage address{};
  socklen_t length;
  if (options.ipv6) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    v6->sin6_family = AF_INET6;
    v6->sin6_addr = in6addr_loopback;
    length = sizeof *v6;
  } else {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    v4->sin_family = AF_INET;
    v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    length = sizeof *v4;
  }
  // The port was left at 0, so the system picks a free one at bind, and getsockname reads it back.
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listen_fd_, 64) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listen_fd_);
    listen_fd_ = -1;
    return;
  }
  port_ = ntohs(options.ipv6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                             : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  // Started last, because the thread uses the socket and the pipe set up above.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
  stopping_ = true;
  if (stop_pipe_[1] >= 0) {
    [[maybe_unused]] const auto ignored = ::write(stop_pipe_[1], "x", 1);
  }
  // Once the acceptor is joined, no new socket or worker can appear, so workers_ can be walked
  // below without the lock.
  if (acceptor_.joinable()) acceptor_.join();
  {
    std::lock_guard lock(mutex_);
    // Shutting down wakes workers blocked in a read or write but leaves each descriptor for Serve
    // to close.
    for (const int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  }
  // Joined with mutex_ released, since a worker needs it to record a request and to remove its
  // socket.
  for (auto& worker : workers_) worker.join();
  if (listen_fd_ >= 0) ::close(listen_fd_);
  for (const int fd : stop_pipe_) {
    if (fd >= 0) ::close(fd);
  }
}

std::string LoopbackServer::Authority() const {
  return (options_.ipv6 ? "[::1]:" : "127.0.0.1:") + std::to_string(port_);
}

std::string LoopbackServer::Url(std::string_view target) const {
  return (options_.tls ? "https://" : "http://") + Authority() + std::string(target);
}

std::vector<RecordedRequest> LoopbackServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackServer::Record(const RecordedRequest& request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(request);
}

void LoopbackServer::AcceptLoop() {
  while (!stopping_) {
    pollfd waiting[2] = {{listen_fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    // A stop makes the pipe readable, so the poll ends early and the loop condition then ends the
    // thread.
    if (::poll(waiting, 2, 1000) <= 0 || waiting[1].revents != 0) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int index = accepted_++;
    timeval silence{kSilenceSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &silence, sizeof silence);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &silence, sizeof silence);
    // Without this, small writes could be merged on the way out, and a byte-by-byte answer would
    // lose its pacing.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard lock(mutex_);
    // Entered before the worker starts, so the erase in Serve always finds it.
    open_fds_.insert(fd);
    workers_.emplace_back([this, fd, index] { Serve(fd, index); });
  }
}

void LoopbackServer::Serve(int fd, int index) {
  // OpenSSL writes with write(), which raises SIGPIPE once the client has gone; blocked in
  // this thread, the write only fails.
  sigset_t broken_pipe;
  sigemptyset(&broken_pipe);
  sigaddset(&broken_pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &broken_pipe, nullptr);
  SSL* ssl = nullptr;
  if (options_.tls) {
    ssl = SSL_new(options_.tls);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
      ERR_clear_error();  // the client refused the certificate, as some tests want
      SSL_free(ssl);
      ssl = nullptr;
    }
  }
  if (!options_.tls || ssl) {
    // This scope ends before the socket is closed, because the connection's destructor still sends
    // its close_notify through it. After a failed handshake the handler doesn't run, though the
    // connection was counted.
    ServerConnection connection(fd, ssl, index, *this);
    handler_(connection);
  }
  {
    std::lock_guard lock(mutex_);
    // Removed before the close: the system may reuse the number at once, and the server's
    // destructor would then shut down an unrelated descriptor.
    open_fds_.erase(fd);
  }
  ::close(fd);
}

LoopbackServer::Handler Answering(std::function<std::string(const RecordedRequest&)> answer) {
  return [answer = std::move(answer)](ServerConnection& connection) {
    while (auto request = connection.ReadRequest()) {
      const std::string reply = answer(*request);
      if (!connection.Write(reply)) return;
      const auto head_end = reply.find("\r\n\r\n");
      // Only the head is searched, so the same words in a body don't end the connection. The match
      // is case-sensitive.
      if (reply.substr(0, head_end).find("Connection: close") != std::string::npos) return;
    }
  };
}

std::string Reply(int status, std::string_view body, const std::vector<std::string>& headers) {
  std::string reply =
      "HTTP/1.1 " + std::to_string(status) + " " + std::string(ReasonFor(status)) + "\r\n";
  for (const auto& header : headers) reply += header + "\r\n";
  reply += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  reply += body;
  return reply;
}

std::string JsonAnswer(int status, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) +
         " Answer\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ServerTls(const std::string& cert_file,
                                                            const std::string& key_file) {
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_server_method()),
                                                            &SSL_CTX_free);
  SSL_CTX_use_certificate_chain_file(context.get(), cert_file.c_str());
  SSL_CTX_use_PrivateKey_file(context.get(), key_file.c_str(), SSL_FILETYPE_PEM);
  return context;
}

}  // namespace clarid::testsupport
