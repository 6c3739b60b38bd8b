// The application and command help screens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cmdline/app.hpp"

namespace clarid::cmdline {

// The global options: `help`/`h` and `version`/`v`.
const std::vector<Option>& GlobalOptions();

// The name column of an option's help line, such as "--priority value, -p value".
std::string OptionNames(const Option& option);
// The usage column: the usage text, for an integer option followed by its default.
std::string OptionUsage(const Option& option);

// Lists the commands of `app` in its table order; `program` is the program's file name.
std::string AppHelp(const App& app, std::string_view program);
std::string CommandHelp(const Command& command, std::string_view program);

}  // namespace clarid::cmdline
