#pragma once

#include <cstdint>
#include <optional>

#include "cmdline/app.hpp"
#include "command/api/session.hpp"

namespace clarid::command {

// What the words of a `message` verb say.
struct MessageOptions : api::ServerOptions {
  bool json = false;
  std::optional<std::int64_t> app = {};
  std::optional<std::int64_t> limit = {};
  std::optional<std::int64_t> since = {};
  bool all = false;
  bool yes = false;
};

// The table entry of `message`: list and delete the stored messages.
cmdline::Command MessageNoun();

}  // namespace clarid::command
