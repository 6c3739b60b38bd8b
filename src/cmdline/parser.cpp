/*
 * Turns words into option values in one pass from the left. ParseCommandWords adds the help
 * switch, moves option words forward and hands both to ParseOptions, which calls readOne until it
 * reports an end or an error. The two share an index that readOne advances past whatever it
 * consumes, so where it stops the positional words begin.
 */
#include "cmdline/parser.hpp"

#include <algorithm>
#include <optional>

#include <clarid/core/quote.hpp>
#include "cmdline/values.hpp"

namespace clarid::cmdline {

namespace {

// A lone "-" is too short to be an option and stays a positional word.
bool isOptionWord(const std::string& word) { return word.size() >= 2 && word[0] == '-'; }

// The first match in table order wins. The result points into `options`, which must therefore
// outlive it.
const Option* findOption(const std::vector<Option>& options, std::string_view name) {
  auto it = std::ranges::find_if(options, [&](const Option& option) {
    return option.name == name || (!option.short_name.empty() && option.short_name == name);
  });
  return it == options.end() ? nullptr : &*it;
}

// Reads the option word at words[next] (and its value word, if it takes one).
// Returns false when words[next] ends the options.
Result<bool> readOne(const std::vector<Option>& options, const std::vector<std::string>& words,
                     std::size_t& next, OptionValues& values) {
  const std::string& word = words[next];
  if (!isOptionWord(word)) return false;
  std::size_t dashes = 1;
  if (word[1] == '-') {
    dashes = 2;
    if (word.size() == 2) {  // "--" ends the options
      ++next;
      return false;
    }
  }
  std::string name = word.substr(dashes);
  // Refuses a third dash and a missing name, as in "---x" or "-=5".
  if (name.empty() || name[0] == '-' || name[0] == '=') {
    return Fail("bad flag syntax: " + word);
  }
  ++next;
  std::optional<std::string> value;
  // Splits at the first equals sign: "-x=a=b" gives the name "x" and the value "a=b". "-x=" gives
  // an empty value, which still counts as given and keeps the next word from being taken.
  if (auto equals = name.find('='); equals != std::string::npos) {
    value = name.substr(equals + 1);
    name.resize(equals);
  }
  const Option* option = findOption(options, name);
  if (option == nullptr) return Fail("flag provided but not defined: -" + name);

  // A switch takes a value only after an equals sign. In "-x false" the switch is turned on and
  // "false" remains as the next word.
  if (option->kind == OptionKind::kSwitch) {
    bool on = true;
    if (value) {
      auto truth = ParseTruth(*value);
      if (!truth) {
        return Fail("invalid boolean value " + Quote(*value) + " for -" + name + ": " +
                    truth.error().Error());
      }
      on = *truth;
    }
    values.Set(option->name, on);
    return true;
  }
  // The following word is taken whatever it looks like, so a negative number works: "-p -5" reads
  // as -5.
  if (!value && next < words.size()) value = words[next++];
  if (!value) return Fail("flag needs an argument: -" + name);
  if (option->kind == OptionKind::kText) {
    values.Set(option->name, *value);
    return true;
  }
  auto number = ParseInteger(*value);
  if (!number) {
    return Fail("invalid value " + Quote(*value) + " for flag -" + name + ": " +
                number.error().Error());
  }
  values.Set(option->name, *number);
  return true;
}

}  // namespace

Result<ParsedWords> ParseOptions(const std::vector<Option>& options,
                                 const std::vector<std::string>& words) {
  ParsedWords parsed{OptionValues(options), {}};
  std::size_t next = 0;
  while (next < words.size()) {
    auto more = readOne(options, words, next, parsed.values);
    if (!more) return Fail(more.error());
    if (!*more) break;
  }
  parsed.args.assign(words.begin() + static_cast<std::ptrdiff_t>(next), words.end());
  return parsed;
}

// For example, {"hello", "-p", "5"} becomes {"-p", "5", "hello"}; without the move, ParseOptions
// would stop at "hello" and leave the option unread.
std::vector<std::string> ReorderCommandWords(const std::vector<std::string>& words) {
  std::size_t first_option = words.size();
  std::size_t terminator = words.size();
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "--") {
      terminator = i;
      break;
    }
    if (words[i] != "-" && words[i].starts_with('-') && first_option == words.size()) {
      first_option = i;
    }
  }
  // The scan ends at "--", so words with dashes only after it also come back unchanged.
  if (first_option == words.size()) return words;
  const auto at = [&](std::size_t i) { return words.begin() + static_cast<std::ptrdiff_t>(i); };
  std::vector<std::string> reordered(at(first_option), at(terminator));
  reordered.insert(reordered.end(), at(0), at(first_option));
  reordered.insert(reordered.end(), at(terminator), words.end());
  return reordered;
}

// The function-local static is built on the first call and lives until the program ends, so the
// reference may be kept.
const Option& HelpSwitch() {
  static const Option help = SwitchOption("help", "h", "show help");
  return help;
}

std::vector<Option> ParsedOptionsOf(const std::vector<Option>& declared) {
  std::vector<Option> options = declared;
  // Goes last because findOption takes the first match: a command that declares its own "h" keeps
  // that name, and "help" still reaches this switch.
  options.push_back(HelpSwitch());
  return options;
}

Result<ParsedWords> ParseCommandWords(const std::vector<Option>& declared,
                                      const std::vector<std::string>& words) {
  return ParseOptions(ParsedOptionsOf(declared), ReorderCommandWords(words));
}

}  // namespace clarid::cmdline
