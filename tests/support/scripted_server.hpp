// The loopback server misbehaving on purpose: for every connection a script of what to do
// after the request arrived (send these bytes, wait, trickle, reset, stay silent).
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "support/loopback_server.hpp"

namespace clarid::testsupport {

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
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  unsigned short Port() const { return server_->Port(); }
  std::string HostPort() const { return server_->Authority(); }  // "127.0.0.1:PORT"
  std::string Url() const { return server_->Url(""); }  // "http://127.0.0.1:PORT" (or https)

  // Every request received so far, head and body, oldest first.
  std::vector<std::string> Requests() const;
  std::size_t Connections() const { return static_cast<std::size_t>(server_->Accepted()); }

 private:
  void serve(ServerConnection& connection) const;

  std::vector<Script> scripts_;
  ServerOptions options_;
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> tls_{nullptr, &SSL_CTX_free};
  std::unique_ptr<LoopbackServer> server_;  // stops before the scripts and TLS go
};

}  // namespace clarid::testsupport
