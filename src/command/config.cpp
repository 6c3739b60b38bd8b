#include "command/config.hpp"

#include <string>

#include "config/readwrite.hpp"
#include "utils/exitwith.hpp"

namespace clarid::command {

namespace {

// The token is a secret and the screen may be shared or logged: a long token keeps
// only the first three characters that tell tokens apart, a short one shows nothing.
std::string maskedToken(const std::string& token) {
  constexpr std::size_t kShownFrom = 8;  // shorter tokens would give too much away
  constexpr std::size_t kShown = 3;
  const std::size_t shown = token.size() >= kShownFrom ? kShown : 0;
  return token.substr(0, shown) + std::string(token.size() - shown, '*');
}

// Shows which configuration file is in force and what it holds; words after the
// command are ignored.
void doConfig(Io& io, const cmdline::ParseContext&) {
  Result<config::Config> read = config::ReadConfig(config::GetLocations(io));
  if (!read) Exit1With(io, "cannot read config:", read.error());
  PrintLine(io.out, "Used Config:", read->FromLocation);
  PrintLine(io.out, "URL:", read->URL);
  PrintLine(io.out, "Token:", maskedToken(read->Token));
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
