/*
 * Turns the words of `watch` into the WatchOptions that a session runs on, asking the environment
 * and the configuration file for what the words leave out. ReadWatchOptions settles the program
 * first, then the token, the address, the filters and last the starting point, and the first
 * failure ends it with the line to show. The token and address lookups share one LazyConfig. The
 * starting point ends up in after_id or not_before, or in neither when nothing selects one.
 */
#include "command/watch/options.hpp"

#include <charconv>
#include <chrono>

#include "command/watch/placeholders.hpp"
#include "command/watch/state_file.hpp"
#include "config/environment.hpp"
#include "config/readwrite.hpp"

namespace clarid::command::watch {

namespace {

Result<std::string> findURL(Io& io, const WatchCommandOptions& given, config::LazyConfig& file) {
  if (!given.url.empty()) return given.url;
  if (auto from_environment = URLFromEnvironment(io)) return *from_environment;
  // A configuration that cannot be had is no failure of its own here: it leads to the "not
  // configured" line below, with the reason added only for a refused file.
  const auto& config = file.Get();
  if (config && !config->URL.empty()) return config->URL;
  std::string line = "url is not configured, run 'clarid init'";
  // A refused file is named, as push names it, so the reason is not lost.
  if (!config && config.error().As<config::RefusedConfigError>()) {
    line += " (" + config.error().Error() + ")";
  }
  return Fail(line);
}

Result<std::string> findToken(Io& io, const WatchCommandOptions& given, config::LazyConfig& file) {
  if (!given.token.empty()) return given.token;
  // The file is asked for before FindClientToken runs, so without --token it is consulted even
  // when the environment holds a token.
  if (auto found = config::FindClientToken(io, "", file.Get())) return found->token;
  return Fail(
      "a client token is needed: give --token, set CLARID_CLIENT_TOKEN or keep one as "
      "\"clientToken\" in the configuration file (the application token does not open the "
      "stream)");
}

Result<std::optional<ProgramCall>> findProgram(Io& io, const WatchCommandOptions& given) {
  const std::string& program = given.exec;
  if (program.empty()) {
    if (!given.words.empty()) {
      return Fail("watch takes no arguments; a program's arguments follow --exec PROGRAM --");
    }
    // Success with no program, as distinct from a failure; messages are then printed.
    return std::optional<ProgramCall>{};
  }
  const std::int64_t seconds = given.exec_timeout;
  // Checked only when a program is given; the upper limit is one day.
  if (seconds < 1 || seconds > 86400) {
    return Fail("invalid exec-timeout " + std::to_string(seconds) + ": give 1 to 86400 seconds");
  }
  ProgramCall call;
  call.argv.push_back(program);
  for (const std::string& word : given.words) {
    // Checked at the start because FillPlaceholders hands a faulty argument back unchanged, and a
    // misspelt placeholder would reach the program as plain text. The program's own name is
    // neither checked nor filled.
    if (Status checked = CheckPlaceholders(word); !checked) return Fail(checked.error());
    call.argv.push_back(word);
  }
  call.time_limit = std::chrono::seconds(seconds);
  // Found now, not when the first message comes, which may be days later.
  auto path = FindProgram(program, io.getenv("PATH"));
  if (!path) return Fail(path.error());
  // The path is what gets started; argv.front() stays the name as the user gave it and is the one
  // shown in errors.
  call.path = std::move(*path);
  call.environment = io.environment();
  return call;
}

// The state file's id is where showing starts, unless --since says otherwise.
Status readStart(const WatchCommandOptions& given, WatchOptions& options) {
  // With --since the state file is not read, but options.state is still set, so ids go on being
  // written to it.
  if (!given.since.empty()) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return ReadSince(given.since, std::chrono::duration_cast<std::chrono::seconds>(now).count(),
                     options);
  }
  if (given.state.empty()) {
    if (given.poll) return Fail("--poll shows what --since or --state select: give one of them");
    return {};
  }
  auto kept = ReadStateFile(given.state);
  if (!kept) return Fail(kept.error());
  // Without a file yet, the first run starts at the server's newest message.
  options.after_id = *kept;
  return {};
}

}  // namespace

// Example with now_unix 1700000000: "30m" reads 30 and stops at 'm', the unit is 60, and
// not_before becomes 1700000000 - 1800 = 1699998200. "250" has nothing after its digits and sets
// after_id to 250.
Status ReadSince(const std::string& since, std::int64_t now_unix, WatchOptions& options) {
  const auto invalid = [&] {
    return Fail("invalid --since " + since +
                ": give all, a message id, or a duration such as 30m, 2h or 1d");
  };
  if (since == "all") {
    options.after_id = 0;
    return {};
  }
  std::uint64_t number = 0;
  const char* end = since.data() + since.size();
  const auto [rest, fault] = std::from_chars(since.data(), end, number);
  // Refuses an empty text, a sign or blank in front, and a number too large for 64 bits.
  if (fault != std::errc() || rest == since.data()) return invalid();
  if (rest == end) {
    options.after_id = number;
    return {};
  }
  // Exactly one character may follow the digits, so "10min" and "1h30m" are refused.
  if (rest + 1 != end) return invalid();
  std::uint64_t unit = 0;
  switch (*rest) {
    case 's':
      unit = 1;
      break;
    case 'm':
      unit = 60;
      break;
    case 'h':
      unit = 3600;
      break;
    case 'd':
      unit = 86400;
      break;
    default:
      return invalid();
  }
  constexpr std::uint64_t kLongest = 100ULL * 365 * 86400;  // beyond it, every message
  // Dividing the limit avoids an overflow in the product: for days it is 36500, so 36501d is cut
  // to kLongest and never multiplied. The result also fits the signed subtraction below.
  const std::uint64_t seconds = number > kLongest / unit ? kLongest : number * unit;
  options.not_before = now_unix - static_cast<std::int64_t>(seconds);
  return {};
}

std::optional<std::string> URLFromEnvironment(Io& io) {
  return config::FromEnvironment(io, config::kUrlVariable);
}

Result<WatchOptions> ReadWatchOptions(Io& io, const WatchCommandOptions& given) {
  auto program = findProgram(io, given);
  if (!program) return Fail(program.error());
  config::LazyConfig file(io);
  auto token = findToken(io, given, file);
  if (!token) return Fail(token.error());
  auto url = findURL(io, given, file);
  if (!url) return Fail(url.error());
  WatchOptions options;
  options.url = std::move(*url);
  options.token = std::move(*token);
  options.json = given.json;
  options.filters.min_priority = given.priority;
  if (const std::int64_t app = given.app; app != 0) {
    // Refused before the cast, which would turn -1 into 18446744073709551615; 0 sets no app
    // filter.
    if (app < 0) return Fail("invalid app id " + std::to_string(app));
    options.filters.app_id = static_cast<std::uint64_t>(app);
  }
  options.program = std::move(*program);
  options.state = given.state;
  options.poll = given.poll;
  if (Status start = readStart(given, options); !start) return Fail(start.error());
  return options;
}

}  // namespace clarid::command::watch
