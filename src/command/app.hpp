#pragma once

#include <optional>
#include <string>

#include "cmdline/app.hpp"
#include "command/api/session.hpp"

namespace clarid::command {

// What the words of an `app` verb say.
struct AppOptions : api::ServerOptions {
  bool json = false;
  bool show_tokens = false;
  std::optional<std::string> name = {};
  std::optional<std::string> description = {};
};

// The table entry of `app`: list, create, update, delete and image of the applications,
// the senders of messages.
cmdline::Command AppNoun();

}  // namespace clarid::command
