// A WebSocket server on 127.0.0.1 for the subscription's tests: it takes one connection
// at a time (TLS when given certificate files), completes the upgrade and plays the
// test's script on its WebSocketSession. Every step of a session is bounded by ten
// seconds, so a broken client can neither hang it nor be hidden by it.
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

#include "support/websocket_session.hpp"

namespace clarid::testsupport {

class WebSocketPeer {
 public:
  using Script = std::function<void(PeerSession&)>;

  explicit WebSocketPeer(Script script, std::string certificate = "", std::string key = "");
  // Header fields that every 101 answer carries besides those of the upgrade; set before
  // a client connects.
  void AnswerWith(HeaderFields fields) { answer_fields_ = std::move(fields); }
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
  HeaderFields answer_fields_;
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
