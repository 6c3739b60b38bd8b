// What `watch` is told: where the server is, the client token, the form of its output,
// the filters and the program to run, read from its options and the environment.
#pragma once

#include <optional>
#include <string>

#include "cmdline/parse_context.hpp"
#include "command/watch/program.hpp"
#include "command/watch/session.hpp"
#include "utils/io.hpp"

namespace clarid::command::watch {

struct WatchOptions {
  std::string url;
  std::string token;  // a client token
  bool json = false;
  Filters filters;
  std::optional<ProgramCall> program;
};

// CLARID_URL, when it is set and not empty.
std::optional<std::string> URLFromEnvironment(Io& io);

// The address comes from --url, CLARID_URL or the configuration file, the token from
// --token or CLARID_CLIENT_TOKEN. Fails with the line to show.
Result<WatchOptions> ReadWatchOptions(Io& io, const cmdline::ParseContext& context);

}  // namespace clarid::command::watch
