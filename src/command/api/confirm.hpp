// Deleting more than one thing is asked first on a terminal; elsewhere it needs --yes,
// so a script cannot empty a store by a slip.
#pragma once

#include <string_view>

#include "utils/io.hpp"

namespace clarid::command::api {

// Returns when the deletion may go on: `yes` given, or "y"/"yes" answered to `question`
// on a terminal (asked on standard error). Otherwise ends the command with its line.
void ConfirmOrExit(Io& io, std::string_view what, bool yes, std::string_view question);

}  // namespace clarid::command::api
