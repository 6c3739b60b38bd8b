#pragma once

#include <optional>
#include <string>

#include "cmdline/app.hpp"
#include "command/api/session.hpp"

namespace clarid::command {

// What the words of a `user` verb say. No password is ever an option.
struct UserOptions : api::ServerOptions {
  bool json = false;
  bool admin = false;                        // user create
  std::optional<std::string> admin_is = {};  // user update: --admin BOOL
  std::optional<std::string> name = {};
  bool password_stdin = false;
};

// The table entry of `user`: list, show, create, change and delete the server's users,
// and set one's own password.
cmdline::Command UserNoun();

}  // namespace clarid::command
