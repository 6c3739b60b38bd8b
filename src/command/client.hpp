#pragma once

#include "cmdline/app.hpp"
#include "command/api/session.hpp"

namespace clarid::command {

// What the words of a `client` verb say.
struct ClientOptions : api::ServerOptions {
  bool json = false;
  bool show_tokens = false;
  bool save = false;
  std::string name = {};  // client update
};

// The table entry of `client`: list, create, rename and delete the clients, the receivers of
// messages (a watcher, a phone).
cmdline::Command ClientNoun();

}  // namespace clarid::command
