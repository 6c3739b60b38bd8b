#pragma once

#include "cmdline/app.hpp"

namespace clarid::command {

// The table entry of the `watch` command.
cmdline::Command Watch();

}  // namespace clarid::command
