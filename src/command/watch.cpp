/*
 * Carries the watch command from its parsed words to its exit status. watchRun turns the words
 * into checked options and an address, opens a feed on the server, and hands it to Poll or Watch
 * together with a function that shows one message. One shared Context, `stop`, ties the parts
 * together: a signal or a reader that has gone away cancels it, and the session and a running
 * program are both given it. The rest binds the options to their fields and builds the command's
 * table entry.
 */
#include "command/watch.hpp"

#include <unistd.h>

#include <clarid/restclient/clarid/factory.hpp>
#include <clarid/restclient/clarid/url.hpp>
#include <clarid/restclient/http/http_client.hpp>
#include "command/root_client.hpp"
#include "command/watch/format.hpp"
#include "command/watch/options.hpp"
#include "command/watch/server_feed.hpp"
#include "command/watch/signals.hpp"
#include "command/watch/state_file.hpp"
#include "utils/exitwith.hpp"

namespace clarid::command {

namespace {

// Prints the line or the JSON form, or runs the program; a reader that has gone away
// ends the watch.
watch::Show showIn(Io& io, const watch::WatchOptions& options,
                   const std::shared_ptr<Context>& stop) {
  // `io` and `options` are held by reference, so both must outlive the returned function; watchRun
  // declares its options outside the block that uses it.
  return [&io, &options, stop](const watch::Received& received) -> Status {
    const model::Message& message = received.message;
    std::string text;
    // A program gets the JSON record on its standard input even without --json, so --json changes
    // nothing once a program is given.
    if (options.program || options.json) {
      auto json = watch::RecordLine(received);
      if (!json) return Fail("message " + std::to_string(message.ID) + ": " + json.error().Error());
      text = std::move(*json);
    } else {
      text = watch::MessageLine(message);
    }
    if (options.program) {
      io.out.flush();  // what was printed before comes before the program's output
      return watch::RunProgram(*options.program, message, text, stop);
    }
    io.out << text;
    io.out.flush();
    // A failed write cancels `stop` but still returns success: a closed pipe ends the watch and is
    // not reported as a fault of this message.
    if (!io.out) stop->Cancel();
    return {};
  };
}

// The line that says watching has started is for a person at a terminal, not for a log.
bool onTerminal(TextOutput& output) {
  // An output that is not an FdOutput has no descriptor to ask about and counts as no terminal.
  const auto* fd_output = dynamic_cast<FdOutput*>(&output);
  return fd_output != nullptr && ::isatty(fd_output->fd()) == 1;
}

}  // namespace

void watchRun(Io& io, const watch::WatchCommandOptions& given, const WatchWorld& world) {
  auto options = watch::ReadWatchOptions(io, given);
  // The code below reads `options` and `address` without another check, so it relies on Exit1With
  // not returning.
  if (!options) Exit1With(io, options.error());
  auto address = ParseURLReference(options->url);
  if (!address) Exit1With(io, "invalid url", options->url);
  // No attempt can mend these, so none is made.
  if (address->Scheme != "http" && address->Scheme != "https") {
    Exit1With(io, "invalid url " + options->url + ": give an http:// or https:// address");
  }
  if (address->Host.empty()) {
    Exit1With(io, "invalid url " + options->url + ": the host part of the url may not be empty");
  }

  auto stop = std::make_shared<Context>();
  int status = 0;
  {
    // Must be kept for the whole session, since signals cancel `stop` only while it lives. Being
    // declared first in the block, it is destroyed last, after the feed and the pause.
    const std::shared_ptr<void> on_signals = world.cancel_on_signals(stop);
    auto feed =
        watch::NewServerFeed(NewRootClient(io, *address, io.new_http_client()), options->token);
    auto pause = world.new_pause();
    watch::SessionSettings settings{.filters = options->filters,
                                    .address = options->url,
                                    .announce = !options->poll && onTerminal(io.err),
                                    .after_id = options->after_id,
                                    .not_before = options->not_before};
    if (!options->state.empty()) {
      // The path is copied into the function, which therefore does not depend on `options`.
      // Without a state file `remember` keeps its default.
      settings.remember = [path = options->state](std::uint64_t id) {
        return watch::WriteStateFile(path, id);
      };
    }
    const watch::Show show = showIn(io, *options, stop);
    // Both return the exit status; Poll takes no Pause, as only Watch is given a wait between
    // attempts.
    status = options->poll ? watch::Poll(*feed, io.err, settings, show, stop)
                           : watch::Watch(*feed, *pause, io.err, settings, show, stop);
  }
  // Stands after the block so that the feed, the pause and the signal handling are already
  // released: ending a process does not run the destructors of local objects.
  io.exit(status);
}

namespace {

// The program's own world: its signals and the steady clock.
void watchInTheProcess(Io& io, const watch::WatchCommandOptions& given) {
  watchRun(io, given, WatchWorld{});
}

}  // namespace

const cmdline::OptionTable<watch::WatchCommandOptions>& WatchOptionTable() {
  using Given = watch::WatchCommandOptions;
  // Built on the first call and kept, so the returned reference stays valid. `words` has no row
  // here, because it holds the program's arguments and not an option.
  static const cmdline::OptionTable<Given> table{
      cmdline::TextOption("url", "", "Override the Clarid URL (or CLARID_URL)", &Given::url),
      cmdline::TextOption(
          "token", "", "The client token (or CLARID_CLIENT_TOKEN, else clientToken of the config)",
          &Given::token),
      cmdline::SwitchOption("json", "", "Print each message as one line of JSON", &Given::json),
      cmdline::IntegerOption("priority", "p", "Show only messages of at least this priority",
                             &Given::priority),
      cmdline::IntegerOption("app", "", "Show only the messages of this app, 0 for all",
                             &Given::app),
      cmdline::TextOption("exec", "", "Run this program for each message (no shell)", &Given::exec),
      cmdline::IntegerOption("exec-timeout", "", "Stop the program after this many seconds",
                             &Given::exec_timeout, watch::kDefaultExecTimeout),
      cmdline::TextOption("state", "",
                          "Keep the last message's id in this file, show what came since",
                          &Given::state),
      cmdline::TextOption("since", "", "Show first the messages since an id, 30m, 2h, 1d or all",
                          &Given::since),
      cmdline::SwitchOption("poll", "", "Show what --since or --state select, then exit",
                            &Given::poll),
  };
  return table;
}

cmdline::Command Watch() {
  // The entry's own `options` and `action` stay empty; the table and the handler are passed beside
  // it.
  return cmdline::WithOptions<watch::WatchCommandOptions>(
      cmdline::Command{
          .name = "watch",
          .aliases = {},
          .usage = "Shows each new message as it arrives",
          .args_usage = "[-- program arguments...]",
          .description =
              "needs a client token, not the app token; in the program's arguments {title},\n"
              "{message}, {priority}, {id}, {appid} and {date} stand for the message's values\n"
              "({{ and }} for braces), each argument staying one argument, f.ex:\n"
              "   clarid watch --exec notify-send -- -- {title} {message}\n"
              "(the second -- ends the options of notify-send: a title may begin with a dash)",
          .options = {},
          .action = {},
      },
      WatchOptionTable(), watchInTheProcess);
}

}  // namespace clarid::command
