#pragma once

#include "cmdline/app.hpp"

namespace clarid::command {

// The table entry of the `push` command.
cmdline::Command Push();

}  // namespace clarid::command
