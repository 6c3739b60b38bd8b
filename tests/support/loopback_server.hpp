// The tests' HTTP server on 127.0.0.1 (or ::1): raw sockets, so a test decides every byte
// of the answer, optionally behind TLS. A handler runs per accepted connection; it may
// answer requests, misbehave on purpose or play a script (scripted_server.hpp). The server
// records every request it read and counts the connections it accepted. Every wait is
// bounded and ends when the server stops, so a broken client can neither hang it nor be
// hidden by it.
#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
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

#include "support/recorded_request.hpp"

namespace clarid::testsupport {

class LoopbackServer;

class ServerConnection {
 public:
  ServerConnection(int fd, SSL* ssl, int index, LoopbackServer& server)
      : fd_(fd), ssl_(ssl), index_(index), server_(server) {}
  ServerConnection(const ServerConnection&) = delete;
  ServerConnection& operator=(const ServerConnection&) = delete;
  ~ServerConnection();

  // The next request (recorded by the server), or none when the client closed the
  // connection, was silent for 10 seconds or the server stopped.
  std::optional<RecordedRequest> ReadRequest();
  // Only the request line and headers, up to and including the blank line.
  std::optional<std::string> ReadHead();
  bool Write(std::string_view bytes);
  // Reads until the client closes; false when it stayed silent for 10 seconds.
  bool WaitForClose();
  // Waits `how_long`; false when the server stopped first.
  bool Pause(std::chrono::milliseconds how_long) const;
  // Keeps the connection open and silent until the client closes it, the server stops or
  // a minute passed.
  void Hold();
  // The connection ends with a reset instead of an orderly close once the handler returns.
  void Reset();
  // Says goodbye (TLS close notify, then the end of the stream) before the handler returns.
  void CloseOrderly();
  int Fd() const { return fd_; }
  // The order of the connection among those accepted, from 0.
  int Index() const { return index_; }

 private:
  bool Fill();
  std::optional<std::string> Take(std::size_t n);
  std::optional<std::string> TakeLine();

  int fd_;
  SSL* ssl_;
  int index_;
  LoopbackServer& server_;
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
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  bool Listening() const { return listen_fd_ >= 0; }
  std::uint16_t Port() const { return port_; }
  std::string Authority() const;                   // "127.0.0.1:port" or "[::1]:port"
  std::string Url(std::string_view target) const;  // "http://" (or https) + authority + target
  int Accepted() const { return accepted_; }
  // Every request read so far, oldest first.
  std::vector<RecordedRequest> Requests() const;

 private:
  friend class ServerConnection;
  void AcceptLoop();
  void Serve(int fd, int index);
  void Record(const RecordedRequest& request);

  Handler handler_;
  Options options_;
  int listen_fd_ = -1;
  int stop_pipe_[2] = {-1, -1};  // readable once the server stops
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  mutable std::mutex mutex_;
  std::set<int> open_fds_;
  std::vector<RecordedRequest> requests_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

// A handler that answers each request of a connection with what `answer` returns,
// until the client closes or an answer carries "Connection: close".
LoopbackServer::Handler Answering(std::function<std::string(const RecordedRequest&)> answer);

// "HTTP/1.1 <status> <reason>", the extra header lines, Content-Length, and the body.
std::string Reply(int status, std::string_view body, const std::vector<std::string>& headers = {});
// "HTTP/1.1 <status> Answer", Content-Type application/json, Content-Length and `body`.
std::string JsonAnswer(int status, const std::string& body);

// A TLS server context from PEM files.
std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ServerTls(const std::string& cert_file,
                                                            const std::string& key_file);

}  // namespace clarid::testsupport
