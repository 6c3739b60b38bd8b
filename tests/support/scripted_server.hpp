// A loopback server that misbehaves on purpose: raw sockets, and for every connection a
// script of what to do after the request arrived (send these bytes, wait, trickle, reset,
// stay silent). Every wait is bounded and the server stops promptly when it goes, so a
// broken client can neither hang it nor be hidden by it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace clarid::faults {

struct Step {
  enum class Kind { Send, SendRepeated, Trickle, Pause, Reset, Hold };
  Kind kind = Kind::Send;
  std::string bytes{};
  std::size_t total = 0;                  // SendRepeated: bytes to send in all
  std::chrono::milliseconds interval{0};  // Trickle: between bytes; Pause: how long
};

Step Send(std::string bytes);
// `pattern` again and again until `total` bytes went out (or the client went away).
Step SendRepeated(std::string pattern, std::size_t total);
// One byte per `interval`.
Step Trickle(std::string bytes, std::chrono::milliseconds interval);
Step Pause(std::chrono::milliseconds how_long);
// Ends the connection with a reset instead of an orderly close.
Step Reset();
// Keeps the connection open and silent until the client closes it or the server stops.
Step Hold();

using Script = std::vector<Step>;

// A loopback port on which nothing listens: handed out by the system and closed at once.
unsigned short ClosedLoopbackPort();

// "HTTP/1.1 200 OK", Content-Type application/json, the right Content-Length and `body`.
std::string JsonAnswer(int status, const std::string& body);
// The JSON of a stored message, as the server answers a push.
std::string StoredMessageJson();

struct ServerOptions {
  // Read a request before each run of the script; off, the script starts on accept.
  bool read_request = true;
  // After a script that did not end the connection, read the next request and play the
  // script again (a keep-alive server).
  bool keep_alive = false;
  // PEM files: when both are set, every connection is TLS.
  std::string tls_certificate{};
  std::string tls_key{};
};

class ScriptedServer {
 public:
  // Connection n (from 0) plays scripts[n], the last script once they run out.
  explicit ScriptedServer(std::vector<Script> scripts, ServerOptions options = {});
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  unsigned short Port() const { return port_; }
  std::string HostPort() const;  // "127.0.0.1:PORT"
  std::string Url() const;       // "http://127.0.0.1:PORT" (or https)

  // Every request received so far, head and body as they arrived, oldest first.
  std::vector<std::string> Requests() const;
  std::size_t Connections() const { return connections_.load(); }

 private:
  struct Tls;
  void acceptLoop();
  void serve(int fd, std::size_t index);

  std::vector<Script> scripts_;
  ServerOptions options_;
  std::unique_ptr<Tls> tls_;
  int listen_fd_ = -1;
  int stop_pipe_[2] = {-1, -1};
  unsigned short port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> connections_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace clarid::faults
