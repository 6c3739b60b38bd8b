#pragma once

#include <functional>
#include <memory>

#include <clarid/core/context.hpp>
#include "cmdline/app.hpp"
#include "cmdline/bound_options.hpp"
#include "command/watch/options.hpp"
#include "command/watch/session.hpp"
#include "command/watch/signals.hpp"
#include "utils/io.hpp"

namespace clarid::command {

// The options of `watch`, for the parser and the help screen alike.
const cmdline::OptionTable<watch::WatchCommandOptions>& WatchOptionTable();

// What watch needs of the process beyond its Io: the program's are the defaults; a test
// stops the watch itself and takes the waits between attempts without sleeping.
struct WatchWorld {
  // Cancels `stop` when the user asks the watch to end (SIGINT, SIGTERM), for as long as
  // what it returns is kept.
  std::function<std::shared_ptr<void>(std::shared_ptr<Context> stop)> cancel_on_signals =
      watch::CancelOnSignalsWhileKept;
  // The wait between two attempts to reach the server.
  std::function<std::unique_ptr<watch::Pause>()> new_pause = watch::NewSteadyPause;
};

// Shows the messages as the options say (or, with --poll, what they select) until the
// watch ends, then ends the process with its status through io.exit; every root client
// gets its HTTP client from io.new_http_client.
void watchRun(Io& io, const watch::WatchCommandOptions& options, const WatchWorld& world);

// The table entry of the `watch` command.
cmdline::Command Watch();

}  // namespace clarid::command
