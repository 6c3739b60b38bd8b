/*
 * Builds the table entry that ties the name `version` and its alias to the action
 * cmdline::ShowVersion.
 */
#include "command/version.hpp"

namespace clarid::command {

cmdline::Command Version() {
  return cmdline::Command{
      .name = "version",
      .aliases = {"v"},
      .usage = "Shows the version",
      .args_usage = "",
      .description = "",
      .options = {},
      .action = cmdline::ShowVersion,
  };
}

}  // namespace clarid::command
