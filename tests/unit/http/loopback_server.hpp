// A small HTTP server on 127.0.0.1 (or ::1) for the client's tests: raw sockets, so a
// test decides every byte of the answer, optionally behind TLS. It counts the
// connections it accepted. Every wait is bounded, so a broken client cannot hang it.
#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace clarid::http::testing {

struct ReceivedRequest {
  std::string method;
  std::string target;
  std::string head;  // request line and headers, up to and including the blank line
  std::string body;  // decoded when it came chunked
  std::optional<std::string> Header(std::string_view name) const;
};

class ServerConnection {
 public:
  ServerConnection(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
  ServerConnection(const ServerConnection&) = delete;
  ~ServerConnection();

  // The next request, or none when the client closed the connection (or was silent
  // for 10 seconds).
  std::optional<ReceivedRequest> ReadRequest();
  // Only the request line and headers, up to and including the blank line.
  std::optional<std::string> ReadHead();
  bool Write(std::string_view bytes);
  // Reads until the client closes; false when it stayed silent for 10 seconds.
  bool WaitForClose();
  int Fd() const { return fd_; }

 private:
  bool Fill();
  std::optional<std::string> Take(std::size_t n);
  std::optional<std::string> TakeLine();

  int fd_;
  SSL* ssl_;
  std::string pending_;
};

class LoopbackServer {
 public:
  using Handler = std::function<void(ServerConnection&)>;
  struct Options {
    bool ipv6 = false;
    SSL_CTX* tls = nullptr;  // owned by the caller; must outlive the server
  };

  explicit LoopbackServer(Handler handler) : LoopbackServer(std::move(handler), Options{}) {}
  LoopbackServer(Handler handler, Options options);
  ~LoopbackServer();

  bool Listening() const { return listen_fd_ >= 0; }
  std::uint16_t Port() const { return port_; }
  std::string Authority() const;                   // "127.0.0.1:port" or "[::1]:port"
  std::string Url(std::string_view target) const;  // "http://" + authority + target
  int Accepted() const { return accepted_; }

 private:
  void AcceptLoop();
  void Serve(int fd);

  Handler handler_;
  Options options_;
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  std::mutex mutex_;
  std::set<int> open_fds_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

// A handler that answers each request of a connection with what `answer` returns,
// until the client closes or an answer carries "Connection: close".
LoopbackServer::Handler Answering(std::function<std::string(const ReceivedRequest&)> answer);

// "HTTP/1.1 <status> <reason>", the extra header lines, Content-Length, and the body.
std::string Reply(int status, std::string_view body, const std::vector<std::string>& headers = {});

// A TLS server context from PEM files.
std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ServerTls(const std::string& cert_file,
                                                            const std::string& key_file);

}  // namespace clarid::http::testing
