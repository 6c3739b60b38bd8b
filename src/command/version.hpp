#pragma once

#include "cmdline/app.hpp"

namespace clarid::command {

// The table entry of the `version` command.
cmdline::Command Version();

}  // namespace clarid::command
