#pragma once

#include "cmdline/app.hpp"

namespace clarid::command {

// The table entry of the `init` command.
cmdline::Command Init();

}  // namespace clarid::command
