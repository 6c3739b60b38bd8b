#include "command/config.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "config/environment.hpp"
#include "config/readwrite.hpp"
#include "utils/exitwith.hpp"
#include "utils/masked_token.hpp"

namespace clarid::command {

namespace {

// A value from the environment is marked with its variable.
std::string shown(const std::optional<std::string>& from_environment, std::string_view variable,
                  const std::string& from_file, std::string (*form)(const std::string&)) {
  if (!from_environment) return form(from_file);
  return form(*from_environment) + " (from " + std::string(variable) + ")";
}

std::string asIs(const std::string& value) { return value; }

// Shows which configuration file is in force and what it holds, and which values the
// environment supplies instead; words after the command are ignored. With both values
// from the environment the file is not needed, and its absence is shown, not fatal.
void doConfig(Io& io, const cmdline::ParseContext&) {
  const Result<config::Config> read = config::ReadConfig(io);
  const auto url = config::FromEnvironment(io, config::kUrlVariable);
  const auto token = config::FromEnvironment(io, config::kTokenVariable);
  if (!read && !(url && token)) Exit1With(io, "cannot read config:", read.error());
  const config::Config none{};
  const config::Config& file = read ? *read : none;
  if (read) {
    PrintLine(io.out, "Used Config:", read->FromLocation);
  } else {
    const bool absent = read.error().Is(config::ErrNoneSet());
    PrintLine(io.out,
              "Used Config: none (" + (absent ? "no file found" : read.error().Error()) + ")");
  }
  PrintLine(io.out, "URL:", shown(url, config::kUrlVariable, file.URL, asIs));
  PrintLine(io.out, "Token:", shown(token, config::kTokenVariable, file.Token, MaskedToken));
  // The receiving side's token has a line only where one is set, named by its source.
  if (auto client = config::FindClientToken(io, "", read)) {
    PrintLine(io.out,
              "Client Token:", MaskedToken(client->token) + " (from " + client->source + ")");
  }
}

}  // namespace

cmdline::Command Config() {
  return cmdline::Command{
      .name = "config",
      .aliases = {},
      .usage = "Shows the config",
      .args_usage = "",
      .description = "",
      .options = {},
      .action = doConfig,
  };
}

}  // namespace clarid::command
