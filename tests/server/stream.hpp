// The test server's live stream: WebSocket connections on GET /stream, each message
// created afterwards sent to every one of them as a text frame, pings on a timer, and on
// request an abrupt end of all of them (a TCP close without a close frame), so that a
// subscriber has to reconnect. Each connection is a WebSocketSession of the tests' support,
// served on its connection's thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/websocket_session.hpp"

namespace clarid::testserver {

struct StreamSettings {
  std::chrono::milliseconds ping_interval{30000};
  // After every this many messages sent, all stream connections are dropped; 0: never.
  std::uint64_t drop_after = 0;
};

class StreamHub {
 public:
  explicit StreamHub(StreamSettings settings) : settings_(settings) {}

  // Completes the upgrade of `request` on `socket` and serves the stream until it ends;
  // blocks the calling (connection) thread for that long.
  void Serve(boost::asio::ip::tcp::socket socket, const testsupport::UpgradeRequest& request);

  // Queues the frame for every open stream; called in the order messages are created.
  void Publish(const std::string& message_json);

 private:
  void remove(const testsupport::PlainWebSocketSession* session);

  StreamSettings settings_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<testsupport::PlainWebSocketSession>> open_;
  std::uint64_t published_ = 0;
};

}  // namespace clarid::testserver
