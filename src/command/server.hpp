#pragma once

#include "cmdline/app.hpp"
#include "command/api/session.hpp"

namespace clarid::command {

// What the words of a `server` verb say.
struct ServerCommandOptions : api::ServerOptions {
  bool json = false;
};

// The table entry of `server`: `server version`, the server's own version (the program's
// is `clarid version`).
cmdline::Command ServerNoun();

}  // namespace clarid::command
