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

// The seconds a program run for a message may take when --exec-timeout is not given.
inline constexpr std::int64_t kDefaultExecTimeout = 30;

// What the words of `watch` say, before the environment and the file have their turn.
struct WatchCommandOptions {
  std::string url = {};
  std::string token = {};
  bool json = false;
  std::optional<std::int64_t> priority = {};  // set only when the words give one
  std::int64_t app = 0;
  std::string exec = {};
  std::int64_t exec_timeout = kDefaultExecTimeout;
  std::string state = {};
  std::string since = {};
  bool poll = false;
  std::vector<std::string> words = {};  // the program's arguments
};

struct WatchOptions {
  std::string url = {};
  std::string token = {};  // a client token
  bool json = false;
  Filters filters;
  std::optional<ProgramCall> program;
  std::string state = {};  // the state file, when one is kept
  // Where showing starts (see SessionSettings): from --since, else the state file.
  std::optional<std::uint64_t> after_id = {};
  std::optional<std::int64_t> not_before = {};
  bool poll = false;
};

// --since: "all", a message id, or a duration before `now_unix` ("30m", "2h", "1d", also
// "45s"). Sets after_id or not_before; fails with the line to show.
Status ReadSince(const std::string& since, std::int64_t now_unix, WatchOptions& options);

// CLARID_URL, when it is set and not empty.
std::optional<std::string> URLFromEnvironment(Io& io);

// The address comes from --url, CLARID_URL or the configuration file, the token from
// --token, CLARID_CLIENT_TOKEN or the file's "clientToken". Fails with the line to show.
Result<WatchOptions> ReadWatchOptions(Io& io, const WatchCommandOptions& given);

}  // namespace clarid::command::watch
