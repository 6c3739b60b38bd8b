// The location step of the init wizard: which candidate place gets the new file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/initialize/prompt.hpp"
#include "utils/io.hpp"

namespace clarid::command {

// A decimal integer: an optional sign, then digits and nothing else; nullopt otherwise,
// also when it does not fit.
std::optional<long long> parseDecimal(std::string_view text);

// Shows the numbered candidate locations until an answer names one, and returns it.
std::string inputConfigLocation(Io& io, LineReader& lines,
                                const std::vector<std::string>& locations);

}  // namespace clarid::command
