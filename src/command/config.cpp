#include "command/config.hpp"

#include "utils/exitwith.hpp"

namespace clarid::command {

namespace {
void doConfig(Io& io, const cmdline::ParseContext&) { Exit1With(io, "not built yet"); }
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
