// Words in, option values and positional words out. Parsing knows nothing of running.
#pragma once

#include <string>
#include <vector>

#include <clarid/core/error_value.hpp>
#include "cmdline/option.hpp"
#include "cmdline/parse_context.hpp"

namespace clarid::cmdline {

struct ParsedWords {
  OptionValues values;
  std::vector<std::string> args;
};

// Reads options from the front of `words` until the first word that is not an option;
// a "--" there ends the options and is dropped. The error's text is the parser's
// message, such as "flag provided but not defined: -x".
Result<ParsedWords> ParseOptions(const std::vector<Option>& options,
                                 const std::vector<std::string>& words);

// Moves the options of a command's words to the front, so they may stand before,
// between or after the positional words: the words from the first option up to the
// first "--", then the words before that option, then the "--" and what follows it.
std::vector<std::string> ReorderCommandWords(const std::vector<std::string>& words);

// The switch `help`/`h` that every command answers to.
const Option& HelpSwitch();

// The options a command parses: its own, then the help switch.
std::vector<Option> ParsedOptionsOf(const std::vector<Option>& declared);

// Parses the words that follow a command's name the way the command sees them.
Result<ParsedWords> ParseCommandWords(const std::vector<Option>& declared,
                                      const std::vector<std::string>& words);

}  // namespace clarid::cmdline
