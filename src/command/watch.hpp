#pragma once

#include "cmdline/app.hpp"
#include "cmdline/bound_options.hpp"
#include "command/watch/options.hpp"

namespace clarid::command {

// The options of `watch`, for the parser and the help screen alike.
const cmdline::OptionTable<watch::WatchCommandOptions>& WatchOptionTable();

// The table entry of the `watch` command.
cmdline::Command Watch();

}  // namespace clarid::command
