#include "command/initialize.hpp"

#include "utils/exitwith.hpp"

namespace clarid::command {

namespace {
void doInit(Io& io, const cmdline::ParseContext&) { Exit1With(io, "not built yet"); }
}  // namespace

cmdline::Command Init() {
  return cmdline::Command{
      .name = "init",
      .aliases = {},
      .usage = "Initializes the Clarid-CLI",
      .args_usage = "",
      .description = "",
      .options = {},
      .action = doInit,
  };
}

}  // namespace clarid::command
