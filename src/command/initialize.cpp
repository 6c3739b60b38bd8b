/*
 * Supplies the init command's table entry; its action ignores the parsed words and runs the wizard
 * with the client maker from io, which thus decides the HTTP clients used.
 */
#include "command/initialize.hpp"

#include <clarid/restclient/http/http_client.hpp>
#include "command/initialize/wizard.hpp"

namespace clarid::command {

namespace {
void doInit(Io& io, const cmdline::ParseContext&) { runInitWizard(io, io.new_http_client); }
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
