// A WebSocket server on 127.0.0.1 for the subscription's tests: it takes one connection
// at a time (TLS when given certificate files), completes the upgrade and plays the
// test's script on it. Every wait is bounded by ten seconds, so a broken client can
// neither hang it nor be hidden by it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace clarid::testsupport {

// How the client ended the connection, as the peer saw it.
struct PeerEnding {
  std::vector<std::string> pongs;  // payloads of the pongs read on the way
  int close_code = -1;             // the code of the client's close frame; -1: none came
};

class PeerSession {
 public:
  virtual ~PeerSession() = default;
  virtual void Send(const std::string& text) = 0;
  virtual void Ping(const std::string& payload) = 0;
  // A close frame; the client's answer is read before the connection ends.
  virtual void Close(int code, const std::string& reason) = 0;
  // The connection ends without a close frame.
  virtual void Drop() = 0;
  // Reads until the client closes or the connection ends (messages are dropped).
  virtual PeerEnding ReadToEnd() = 0;
  // A close frame with this code, and then the connection kept open, whatever the client
  // answers, until the client ends it.
  virtual void CloseAndHold(int code) = 0;
};

class WebSocketPeer {
 public:
  using Script = std::function<void(PeerSession&)>;

  explicit WebSocketPeer(Script script, std::string certificate = "", std::string key = "");
  // Header fields that every 101 answer carries besides those of the upgrade; set before
  // a client connects.
  void AnswerWith(std::vector<std::pair<std::string, std::string>> fields) {
    answer_fields_ = std::move(fields);
  }
  ~WebSocketPeer();
  WebSocketPeer(const WebSocketPeer&) = delete;
  WebSocketPeer& operator=(const WebSocketPeer&) = delete;

  std::uint16_t Port() const { return port_; }
  // The upgrade requests' headers, names in lower case, and their target under
  // ":target", one map per connection.
  std::vector<std::map<std::string, std::string>> Upgrades() const;

 private:
  void serve(int fd);

  Script script_;
  std::vector<std::pair<std::string, std::string>> answer_fields_;
  std::string certificate_;
  std::string key_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::map<std::string, std::string>> upgrades_;
  std::thread thread_;
};

}  // namespace clarid::testsupport
