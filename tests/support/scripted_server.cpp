#include "scripted_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace clarid::faults {

using namespace std::chrono_literals;

Step Send(std::string bytes) { return {Step::Kind::Send, std::move(bytes)}; }
Step SendRepeated(std::string pattern, std::size_t total) {
  return {Step::Kind::SendRepeated, std::move(pattern), total};
}
Step Trickle(std::string bytes, std::chrono::milliseconds interval) {
  return {Step::Kind::Trickle, std::move(bytes), 0, interval};
}
Step Pause(std::chrono::milliseconds how_long) { return {Step::Kind::Pause, "", 0, how_long}; }
Step Reset() { return {Step::Kind::Reset}; }
Step Hold() { return {Step::Kind::Hold}; }

unsigned short ClosedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

std::string JsonAnswer(int status, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) +
         " Answer\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string StoredMessageJson() {
  return R"({"id":7,"appid":1,"message":"hi","title":"","priority":0,)"
         R"("date":"2024-01-01T00:00:00Z"})";
}

struct ScriptedServer::Tls {
  SSL_CTX* context = nullptr;
  ~Tls() {
    if (context) SSL_CTX_free(context);
  }
};

namespace {

constexpr auto kLongestWait = 10s;
constexpr auto kLongestHold = 60s;

// One accepted connection, plain or TLS, whose every wait also ends when the server stops.
class Connection {
 public:
  Connection(int fd, SSL* ssl, int stop_fd) : fd_(fd), ssl_(ssl), stop_fd_(stop_fd) {}
  ~Connection() {
    if (ssl_) SSL_free(ssl_);
    if (fd_ >= 0) ::close(fd_);
  }

  // Waits for the socket to be ready for `events`; false on stop or after `limit`.
  bool wait(short events, std::chrono::milliseconds limit) const {
    if (ssl_ && (events & POLLIN) && SSL_pending(ssl_) > 0) return true;
    pollfd fds[2] = {{fd_, events, 0}, {stop_fd_, POLLIN, 0}};
    const int ready = ::poll(fds, 2, static_cast<int>(limit.count()));
    return ready > 0 && fds[1].revents == 0 && fds[0].revents != 0;
  }
  // Sleeps for `how_long` unless the server stops first.
  bool pause(std::chrono::milliseconds how_long) const {
    pollfd stop{stop_fd_, POLLIN, 0};
    return ::poll(&stop, 1, static_cast<int>(how_long.count())) == 0;
  }

  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      if (!wait(POLLOUT, kLongestWait)) return false;
      const std::size_t piece = std::min<std::size_t>(bytes.size(), 1 << 16);
      const long sent = ssl_ ? SSL_write(ssl_, bytes.data(), static_cast<int>(piece))
                             : ::send(fd_, bytes.data(), piece, MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }

  // Some bytes into `into`; false when the client closed, failed or was silent too long.
  bool receive(std::string& into) {
    if (!wait(POLLIN, kLongestWait)) return false;
    char buffer[16384];
    const long got =
        ssl_ ? SSL_read(ssl_, buffer, sizeof buffer) : ::recv(fd_, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  // One request, head and body; none when the client went away first.
  std::optional<std::string> readRequest() {
    std::size_t head_end;
    while ((head_end = pending_.find("\r\n\r\n")) == std::string::npos) {
      if (!receive(pending_)) return std::nullopt;
    }
    head_end += 4;
    const std::size_t length = contentLength(std::string_view(pending_).substr(0, head_end));
    while (pending_.size() < head_end + length) {
      if (!receive(pending_)) return std::nullopt;
    }
    std::string request = pending_.substr(0, head_end + length);
    pending_.erase(0, head_end + length);
    return request;
  }

  // Waits until the client closes (or the server stops, or a minute passes).
  void hold() {
    const auto until = std::chrono::steady_clock::now() + kLongestHold;
    std::string ignored;
    while (std::chrono::steady_clock::now() < until) {
      if (!wait(POLLIN, 100ms)) {
        pollfd stop{stop_fd_, POLLIN, 0};
        if (::poll(&stop, 1, 0) > 0) return;
        continue;
      }
      if (!receive(ignored)) return;
      ignored.clear();
    }
  }

  void reset() {
    linger abrupt{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
    ::close(fd_);
    fd_ = -1;
  }

  void closeOrderly() {
    if (ssl_) SSL_shutdown(ssl_);
    ::shutdown(fd_, SHUT_WR);
  }

 private:
  static std::size_t contentLength(std::string_view head) {
    constexpr std::string_view kName = "\r\ncontent-length:";
    for (std::size_t at = 0; at + kName.size() <= head.size(); ++at) {
      if (strncasecmp(head.data() + at, kName.data(), kName.size()) == 0) {
        return std::strtoul(std::string(head.substr(at + kName.size(), 20)).c_str(), nullptr, 10);
      }
    }
    return 0;
  }

  int fd_;
  SSL* ssl_;
  int stop_fd_;
  std::string pending_;
};

// Plays the steps; false when the connection ended (reset, or the client went away).
bool play(const Script& script, Connection& connection) {
  for (const Step& step : script) {
    switch (step.kind) {
      case Step::Kind::Send:
        if (!connection.send(step.bytes)) return false;
        break;
      case Step::Kind::SendRepeated:
        for (std::size_t sent = 0; sent < step.total; sent += step.bytes.size()) {
          if (!connection.send(step.bytes)) return false;
        }
        break;
      case Step::Kind::Trickle:
        for (char byte : step.bytes) {
          if (!connection.send(std::string_view(&byte, 1))) return false;
          if (!connection.pause(step.interval)) return false;
        }
        break;
      case Step::Kind::Pause:
        if (!connection.pause(step.interval)) return false;
        break;
      case Step::Kind::Reset:
        connection.reset();
        return false;
      case Step::Kind::Hold:
        connection.hold();
        return false;
    }
  }
  return true;
}

}  // namespace

ScriptedServer::ScriptedServer(std::vector<Script> scripts, ServerOptions options)
    : scripts_(std::move(scripts)), options_(std::move(options)) {
  if (scripts_.empty()) scripts_.push_back({});
  if (!options_.tls_certificate.empty() && !options_.tls_key.empty()) {
    tls_ = std::make_unique<Tls>();
    tls_->context = SSL_CTX_new(TLS_server_method());
    if (!tls_->context ||
        SSL_CTX_use_certificate_chain_file(tls_->context, options_.tls_certificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(tls_->context, options_.tls_key.c_str(), SSL_FILETYPE_PEM) !=
            1) {
      throw std::runtime_error("cannot load the server's certificate");
    }
  }
  if (::pipe2(stop_pipe_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listen_fd_, 64) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot listen on loopback");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

ScriptedServer::~ScriptedServer() {
  stopping_ = true;
  [[maybe_unused]] const auto ignored = ::write(stop_pipe_[1], "x", 1);
  acceptor_.join();
  for (auto& worker : workers_) worker.join();
  ::close(listen_fd_);
  ::close(stop_pipe_[0]);
  ::close(stop_pipe_[1]);
}

std::string ScriptedServer::HostPort() const { return "127.0.0.1:" + std::to_string(port_); }

std::string ScriptedServer::Url() const {
  return std::string(tls_ ? "https://" : "http://") + HostPort();
}

std::vector<std::string> ScriptedServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void ScriptedServer::acceptLoop() {
  while (!stopping_) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, 1000) <= 0 || fds[1].revents != 0) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const std::size_t index = connections_++;
    workers_.emplace_back([this, fd, index] { serve(fd, index); });
  }
}

void ScriptedServer::serve(int fd, std::size_t index) {
  SSL* ssl = nullptr;
  if (tls_) {
    timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    ssl = SSL_new(tls_->context);
    SSL_set_fd(ssl, fd);
  }
  Connection connection(fd, ssl, stop_pipe_[0]);
  if (ssl && SSL_accept(ssl) != 1) {
    ERR_clear_error();
    return;  // the client refused the certificate, as some tests want
  }
  const Script& script = scripts_[std::min(index, scripts_.size() - 1)];
  do {
    if (options_.read_request) {
      std::optional<std::string> request = connection.readRequest();
      if (!request) return;
      std::lock_guard lock(mutex_);
      requests_.push_back(std::move(*request));
    }
    if (!play(script, connection)) return;
  } while (options_.keep_alive && options_.read_request);
  connection.closeOrderly();
}

}  // namespace clarid::faults
