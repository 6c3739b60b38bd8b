#include "command/watch/options.hpp"

#include "config/environment.hpp"
#include "config/readwrite.hpp"

namespace clarid::command::watch {

namespace {

Result<std::string> findURL(Io& io, const cmdline::ParseContext& context) {
  if (std::string given = context.String("url"); !given.empty()) return given;
  if (auto from_environment = URLFromEnvironment(io)) return *from_environment;
  auto config = config::ReadConfig(io);
  if (config && !config->URL.empty()) return config->URL;
  std::string line = "url is not configured, run 'clarid init'";
  // A refused file is named, as push names it, so the reason is not lost.
  if (!config && config.error().As<config::RefusedConfigError>()) {
    line += " (" + config.error().Error() + ")";
  }
  return Fail(line);
}

// The configuration file is not read for the token: it holds an application token.
Result<std::string> findToken(Io& io, const cmdline::ParseContext& context) {
  if (std::string given = context.String("token"); !given.empty()) return given;
  if (auto from_environment = config::FromEnvironment(io, "CLARID_CLIENT_TOKEN")) {
    return *from_environment;
  }
  return Fail(
      "a client token is needed: give --token or set CLARID_CLIENT_TOKEN (the configuration "
      "file holds an application token, which the stream does not accept)");
}

Result<std::optional<ProgramCall>> findProgram(const cmdline::ParseContext& context) {
  const std::string program = context.String("exec");
  if (program.empty()) {
    if (!context.Args().empty()) {
      return Fail("watch takes no arguments; a program's arguments follow --exec PROGRAM --");
    }
    return std::optional<ProgramCall>{};
  }
  const std::int64_t seconds = context.Int("exec-timeout");
  if (seconds < 1 || seconds > 86400) {
    return Fail("invalid exec-timeout " + std::to_string(seconds) + ": give 1 to 86400 seconds");
  }
  ProgramCall call;
  call.argv.push_back(program);
  call.argv.insert(call.argv.end(), context.Args().begin(), context.Args().end());
  call.time_limit = std::chrono::seconds(seconds);
  return call;
}

}  // namespace

std::optional<std::string> URLFromEnvironment(Io& io) {
  return config::FromEnvironment(io, config::kUrlVariable);
}

Result<WatchOptions> ReadWatchOptions(Io& io, const cmdline::ParseContext& context) {
  auto program = findProgram(context);
  if (!program) return Fail(program.error());
  auto token = findToken(io, context);
  if (!token) return Fail(token.error());
  auto url = findURL(io, context);
  if (!url) return Fail(url.error());
  WatchOptions options;
  options.url = std::move(*url);
  options.token = std::move(*token);
  options.json = context.Bool("json");
  if (context.IsSet("priority")) options.filters.min_priority = context.Int("priority");
  if (const std::int64_t app = context.Int("app"); app != 0) {
    if (app < 0) return Fail("invalid app id " + std::to_string(app));
    options.filters.app_id = static_cast<std::uint64_t>(app);
  }
  options.program = std::move(*program);
  return options;
}

}  // namespace clarid::command::watch
