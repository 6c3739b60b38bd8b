// The description of the program for the command-line layer: its name, its usage
// line, its version and the command table, plus the printer of the build stamps.
#pragma once

#include "cli/build_stamps.hpp"
#include "cmdline/app.hpp"
#include "command/app.hpp"
#include "command/client.hpp"
#include "command/config.hpp"
#include "command/initialize.hpp"
#include "command/message.hpp"
#include "command/push.hpp"
#include "command/server.hpp"
#include "command/user.hpp"
#include "command/version.hpp"
#include "command/watch.hpp"
#include "utils/exitwith.hpp"

namespace clarid::cli {

// The labels carry their own blanks, so the three values line up in column 12.
inline void versionPrinter(Io& io, const cmdline::ParseContext&) {
  PrintLine(io.out, std::string("Version:   ") + std::string(Version));
  PrintLine(io.out, std::string("Commit:    ") + std::string(Commit));
  PrintLine(io.out, std::string("BuildDate: ") + std::string(BuildDate));
}

inline cmdline::App ClaridApp() {
  return cmdline::App{
      .name = "Clarid",
      .usage = "The official Clarid-CLI",
      .version = std::string(Version),
      .commands = {command::Init(), command::Version(), command::Config(), command::Push(),
                   command::Watch(), command::AppNoun(), command::ClientNoun(),
                   command::MessageNoun(), command::UserNoun(), command::ServerNoun()},
      .version_printer = versionPrinter,
  };
}

}  // namespace clarid::cli
