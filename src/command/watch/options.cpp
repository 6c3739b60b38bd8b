#include "command/watch/options.hpp"

#include "command/watch/placeholders.hpp"
#include "config/environment.hpp"
#include "config/readwrite.hpp"

namespace clarid::command::watch {

namespace {

Result<std::string> findURL(Io& io, const WatchCommandOptions& given, config::LazyConfig& file) {
  if (!given.url.empty()) return given.url;
  if (auto from_environment = URLFromEnvironment(io)) return *from_environment;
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
    return std::optional<ProgramCall>{};
  }
  const std::int64_t seconds = given.exec_timeout;
  if (seconds < 1 || seconds > 86400) {
    return Fail("invalid exec-timeout " + std::to_string(seconds) + ": give 1 to 86400 seconds");
  }
  ProgramCall call;
  call.argv.push_back(program);
  for (const std::string& word : given.words) {
    if (Status checked = CheckPlaceholders(word); !checked) return Fail(checked.error());
    call.argv.push_back(word);
  }
  call.time_limit = std::chrono::seconds(seconds);
  // Found now, not when the first message comes, which may be days later.
  auto path = FindProgram(program, io.getenv("PATH"));
  if (!path) return Fail(path.error());
  call.path = std::move(*path);
  return call;
}

}  // namespace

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
    if (app < 0) return Fail("invalid app id " + std::to_string(app));
    options.filters.app_id = static_cast<std::uint64_t>(app);
  }
  options.program = std::move(*program);
  return options;
}

}  // namespace clarid::command::watch
