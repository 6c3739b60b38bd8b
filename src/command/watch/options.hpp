// What `watch` is told: where the server is, the client token, the form of its output,
// the filters and the program to run, read from its options and the environment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command/watch/program.hpp"
#include "command/watch/session.hpp"
#include "utils/io.hpp"

namespace clarid::command::watch {

// What the words of `watch` say, before the environment and the file have their turn.
struct WatchCommandOptions {
  std::string url = {};
  std::string token = {};
  bool json = false;
  std::optional<std::int64_t> priority = {};  // set only when the words give one
  std::int64_t app = 0;
  std::string exec = {};
  std::int64_t exec_timeout = 30;
  std::vector<std::string> words = {};  // the program's arguments
};

struct WatchOptions {
  std::string url = {};
  std::string token = {};  // a client token
  bool json = false;
  Filters filters;
  std::optional<ProgramCall> program;
};

// CLARID_URL, when it is set and not empty.
std::optional<std::string> URLFromEnvironment(Io& io);

// The address comes from --url, CLARID_URL or the configuration file, the token from
// --token, CLARID_CLIENT_TOKEN or the file's "clientToken". Fails with the line to show.
Result<WatchOptions> ReadWatchOptions(Io& io, const WatchCommandOptions& given);

}  // namespace clarid::command::watch
