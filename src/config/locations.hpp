// Where the configuration file may live and which of those places is in force.
#pragma once

#include <string>
#include <vector>

#include "restclient/core/error_value.hpp"
#include "utils/io.hpp"

namespace clarid::config {

// No candidate location exists. Callers compare against this very value with Is().
// Its text is "no config set, run 'clarid init'".
const ErrorValue& ErrNoneSet();

// The home folder (HOME) of the user running the program. Ends the process through
// Exit1With when USER or HOME is missing or empty.
std::string userDir(Io& io);

// The candidate locations in search order, which is also the numbering of the set-up
// menu: "./cli.json", the home folder's ".clarid/cli.json", "/etc/clarid/cli.json".
std::vector<std::string> GetLocations(Io& io);

// The first location whose status (following links) can be read, whatever kind of
// entry it is. When none can: "Permission denied " + the first location that failed
// for lack of access, else ErrNoneSet().
Result<std::string> ExistingConfig(const std::vector<std::string>& locations);

}  // namespace clarid::config
