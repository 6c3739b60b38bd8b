// The test server's command line.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "state.hpp"

namespace clarid::testserver {

struct ServerOptions {
  std::string host = "127.0.0.1";  // 127.0.0.1 or ::1 only: the server never leaves loopback
  unsigned short port = 0;         // 0: a free port picked by the system
  std::chrono::milliseconds delay{0};
  bool stdin_lifetime = false;
  std::chrono::milliseconds ping_interval{30000};  // of every stream connection
  std::uint64_t drop_streams_after = 0;            // 0: stream connections are never dropped
  Settings settings;
};

// The flags, or the text of what is wrong with them.
std::expected<ServerOptions, std::string> ParseServerOptions(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace clarid::testserver
