#pragma once

#include "cmdline/app.hpp"

namespace clarid::command {

// The table entry of the `config` command.
cmdline::Command Config();

}  // namespace clarid::command
