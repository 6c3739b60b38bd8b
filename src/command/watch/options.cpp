/*
 * Settles the settings of `watch` before anything connects, and returns the first failure as a
 * line for doWatch to show. The program is checked first, then the token, then the address, so a
 * wrong command line or a missing token is reported without reading the configuration file. An
 * option wins over the environment; only the address can also come from the file.
 */
#include "command/watch/options.hpp"

#include "config/environment.hpp"
#include "config/readwrite.hpp"

namespace clarid::command::watch {

namespace {

Result<std::string> findURL(Io& io, const WatchCommandOptions& given) {
  if (!given.url.empty()) return given.url;
  if (auto from_environment = URLFromEnvironment(io)) return *from_environment;
  auto config = config::ReadConfig(io);
  // A file that was read but holds an empty URL ends in the failure below, with no reason added.
  if (config && !config->URL.empty()) return config->URL;
  std::string line = "url is not configured, run 'clarid init'";
  // A refused file is named, as push names it, so the reason is not lost.
  if (!config && config.error().As<config::RefusedConfigError>()) {
    line += " (" + config.error().Error() + ")";
  }
  return Fail(line);
}

// The configuration file is not read for the token: it holds an application token.
Result<std::string> findToken(Io& io, const WatchCommandOptions& given) {
  if (!given.token.empty()) return given.token;
  if (auto from_environment = config::FromEnvironment(io, "CLARID_CLIENT_TOKEN")) {
    return *from_environment;
  }
  return Fail(
      "a client token is needed: give --token or set CLARID_CLIENT_TOKEN (the configuration "
      "file holds an application token, which the stream does not accept)");
}

Result<std::optional<ProgramCall>> findProgram(const WatchCommandOptions& given) {
  const std::string& program = given.exec;
  if (program.empty()) {
    // Stray words are refused, not ignored: without --exec there is no program to pass them to.
    if (!given.words.empty()) {
      return Fail("watch takes no arguments; a program's arguments follow --exec PROGRAM --");
    }
    return std::optional<ProgramCall>{};
  }
  const std::int64_t seconds = given.exec_timeout;
  // At most one day, which also keeps the limit far from overflow when it is counted in
  // milliseconds and added to the clock.
  if (seconds < 1 || seconds > 86400) {
    return Fail("invalid exec-timeout " + std::to_string(seconds) + ": give 1 to 86400 seconds");
  }
  ProgramCall call;
  // The program's name is its own first argument: `--exec notify-send -- Clarid` gives
  // "notify-send", "Clarid".
  call.argv.push_back(program);
  call.argv.insert(call.argv.end(), given.words.begin(), given.words.end());
  call.time_limit = std::chrono::seconds(seconds);
  return call;
}

}  // namespace

std::optional<std::string> URLFromEnvironment(Io& io) {
  return config::FromEnvironment(io, config::kUrlVariable);
}

Result<WatchOptions> ReadWatchOptions(Io& io, const WatchCommandOptions& given) {
  auto program = findProgram(given);
  if (!program) return Fail(program.error());
  auto token = findToken(io, given);
  if (!token) return Fail(token.error());
  auto url = findURL(io, given);
  if (!url) return Fail(url.error());
  WatchOptions options;
  options.url = std::move(*url);
  options.token = std::move(*token);
  options.json = given.json;
  options.filters.min_priority = given.priority;
  // 0 leaves the filter unset. A negative id must be refused before the cast, which would turn -1
  // into 18446744073709551615.
  if (const std::int64_t app = given.app; app != 0) {
    if (app < 0) return Fail("invalid app id " + std::to_string(app));
    options.filters.app_id = static_cast<std::uint64_t>(app);
  }
  options.program = std::move(*program);
  return options;
}

}  // namespace clarid::command::watch
