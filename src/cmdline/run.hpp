// Dispatch: global options, then the chosen command, its options and its action.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <clarid/core/error_value.hpp>
#include "cmdline/app.hpp"
#include "utils/io.hpp"

namespace clarid::cmdline {

// The `help` command (alias `h`) that the layer places after the application's own.
Command HelpCommand();

// Runs the application on the full argument vector, program path first. The error of a
// failed option parse comes back (its help screen is already shown); a word that names
// no command ends the process with status 3 through io.exit.
Status RunApp(const App& app, Io& io, const std::vector<std::string>& argv);

}  // namespace clarid::cmdline
