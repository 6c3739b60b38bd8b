/*
 * Word lists go through the command-line parser here, and the option values, the positional words
 * left over or the exact error text are compared. ParseCommandWords, used for a command's own
 * words, accepts options after positional words by moving those words behind the rest;
 * ParseOptions, used for global words, stops at the first word that is no option. Two
 * parameterized tables cover the first, one for accepted input and one for errors, over the same
 * option list. The remaining tests cover defaults, the stop rule and the helpers for truth words
 * and joining.
 */
#include "cmdline/parser.hpp"

#include <gtest/gtest.h>

#include "cmdline/values.hpp"

namespace clarid::cmdline {
namespace {

using Words = std::vector<std::string>;

// The options of a message command: one of each kind, with and without short names.
const std::vector<Option>& MessageOptions() {
  // The list is static because callers get a reference to it. It declares no help switch, yet the
  // cases below use --help and -h, so ParseCommandWords has to supply that one itself.
  static const std::vector<Option> options{
      IntegerOption("priority", "p", "Set the priority", 0),
      TextOption("title", "t", "Set the title"),
      TextOption("token", "", "Override the token"),
      SwitchOption("quiet", "q", "Quiet"),
  };
  return options;
}

// One accepted command line and what it must give. The defaults are the values of options that
// weren't given, so a row names just what differs from them.
struct ParseCase {
  std::string name{};
  Words words{};
  // The expected positional words in the order the parser returns them, which may differ from the
  // order typed.
  Words args{};
  std::int64_t priority = 0;
  std::string title{};
  bool quiet = false;
  bool help = false;
};

// The fixture holds no state; it exists to hand each row of the table to the test as its
// parameter.
class CommandWords : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandWords, GiveOptionValuesAndPositionalWords) {
  const ParseCase& c = GetParam();
  auto parsed = ParseCommandWords(MessageOptions(), c.words);
  // This must be an ASSERT: the lines after it read the result, which holds no value when parsing
  // failed. The parser's own message is printed on failure.
  ASSERT_TRUE(parsed.has_value()) << parsed.error().Error();
  EXPECT_EQ(parsed->args, c.args);
  EXPECT_EQ(parsed->values.Integer("priority"), c.priority);
  EXPECT_EQ(parsed->values.Text("title"), c.title);
  EXPECT_EQ(parsed->values.Switch("quiet"), c.quiet);
  EXPECT_EQ(parsed->values.Switch("help"), c.help);
}

// Words before the first option move behind the rest, but not past a "--". So A -t T B is read as
// -t T B A and leaves B, A, while A -q -- B is read as -q A -- B: parsing stops at A, and the "--"
// stays among the words. It is dropped when the parser reaches it with no word in front. A value
// is split off at the first equals sign, so --title=a=b gives a=b, and "-t=" sets an empty title
// without taking the next word. Integers accept a base prefix: 0x1F is 31, and 017 is 1*8+7 = 15.
INSTANTIATE_TEST_SUITE_P(
    Parser, CommandWords,
    ::testing::Values(
        ParseCase{.name = "options_after_words",
                  .words = {"A", "B", "-t", "T"},
                  .args = {"A", "B"},
                  .title = "T"},
        // Words before the first option move behind the rest, so an option at the end
        // takes the first of them as its value.
        ParseCase{.name = "value_from_moved_word",
                  .words = {"A", "B", "-t"},
                  .args = {"B"},
                  .title = "A"},
        ParseCase{.name = "options_between_words",
                  .words = {"A", "-t", "T", "B"},
                  .args = {"B", "A"},
                  .title = "T"},
        ParseCase{.name = "options_first",
                  .words = {"-p", "5", "-t", "T", "A"},
                  .args = {"A"},
                  .priority = 5,
                  .title = "T"},
        ParseCase{.name = "no_options", .words = {"A", "B"}, .args = {"A", "B"}},
        ParseCase{.name = "long_name_with_one_dash",
                  .words = {"-priority", "3"},
                  .args = {},
                  .priority = 3},
        ParseCase{
            .name = "short_name_with_two_dashes", .words = {"--p", "3"}, .args = {}, .priority = 3},
        ParseCase{.name = "value_after_equals",
                  .words = {"--title=a=b", "--priority=-4"},
                  .args = {},
                  .priority = -4,
                  .title = "a=b"},
        ParseCase{.name = "empty_value_after_equals", .words = {"-t=", "x"}, .args = {"x"}},
        ParseCase{.name = "hexadecimal", .words = {"-p", "0x1F"}, .args = {}, .priority = 31},
        ParseCase{.name = "octal", .words = {"-p", "017"}, .args = {}, .priority = 15},
        ParseCase{.name = "explicit_plus", .words = {"-p", "+7"}, .args = {}, .priority = 7},
        ParseCase{
            .name = "negative_hexadecimal", .words = {"-p", "-0x10"}, .args = {}, .priority = -16},
        ParseCase{.name = "largest",
                  .words = {"-p", "9223372036854775807"},
                  .args = {},
                  .priority = INT64_MAX},
        ParseCase{.name = "smallest",
                  .words = {"-p", "-9223372036854775808"},
                  .args = {},
                  .priority = INT64_MIN},
        ParseCase{.name = "last_one_wins",
                  .words = {"-t", "a", "--title", "b", "-p", "1", "-p=2"},
                  .args = {},
                  .priority = 2,
                  .title = "b"},
        ParseCase{.name = "value_word_may_look_like_option",
                  .words = {"-t", "-q"},
                  .args = {},
                  .title = "-q"},
        ParseCase{.name = "switch_takes_no_next_word",
                  .words = {"-q", "false"},
                  .args = {"false"},
                  .quiet = true},
        ParseCase{.name = "switch_set_off", .words = {"-q", "--quiet=false"}, .args = {}},
        ParseCase{.name = "switch_truth_T", .words = {"-q=T"}, .args = {}, .quiet = true},
        ParseCase{.name = "switch_truth_0", .words = {"-q=0"}, .args = {}},
        ParseCase{
            .name = "lone_dash_is_a_word", .words = {"-", "-t", "T"}, .args = {"-"}, .title = "T"},
        ParseCase{.name = "terminator_after_options",
                  .words = {"-t", "T", "--", "-q"},
                  .args = {"-q"},
                  .title = "T"},
        ParseCase{.name = "terminator_stays_behind_words",
                  .words = {"A", "-q", "--", "B"},
                  .args = {"A", "--", "B"},
                  .quiet = true},
        ParseCase{.name = "terminator_before_any_option",
                  .words = {"A", "--", "-t", "T"},
                  .args = {"A", "--", "-t", "T"}},
        ParseCase{.name = "leading_terminator", .words = {"--", "-q"}, .args = {"-q"}},
        ParseCase{.name = "help_switch", .words = {"x", "--help"}, .args = {"x"}, .help = true},
        ParseCase{.name = "help_short", .words = {"-h"}, .args = {}, .help = true}),
    [](const auto& info) { return info.param.name; });

// A rejected command line with the complete message expected, so a change of wording in the parser
// fails the test. Rows fill the fields by position, and their order matters.
struct FailureCase {
  std::string name;
  Words words;
  std::string message;
};

// A fixture type of its own is needed because the parameter type differs from that of the accepted
// cases.
class CommandWordErrors : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CommandWordErrors, GiveTheParsersMessage) {
  const FailureCase& c = GetParam();
  auto parsed = ParseCommandWords(MessageOptions(), c.words);
  // The error may be read just when there is no value, so the test has to stop here if parsing
  // succeeded.
  ASSERT_FALSE(parsed.has_value());
  EXPECT_EQ(parsed.error().Error(), c.message);
}

// Messages give the option with one dash and in the form that was typed: --priority is reported as
// -priority, and -p stays -p. The offending value is quoted and escaped, so a quote or newline in
// it shows as \" or \n. A leading zero means octal, which makes 08 a parse error because 8 is no
// octal digit. The two range rows lie one step beyond the 64-bit limits that the accepted cases
// reach. In "missing_value" the switch takes no word and nothing was moved behind -t, so it finds
// no value.
INSTANTIATE_TEST_SUITE_P(
    Parser, CommandWordErrors,
    ::testing::Values(
        FailureCase{"undefined", {"--bogus", "x"}, "flag provided but not defined: -bogus"},
        FailureCase{"undefined_with_value", {"-x=1"}, "flag provided but not defined: -x"},
        FailureCase{"missing_value", {"-q", "-t"}, "flag needs an argument: -t"},
        FailureCase{"missing_integer", {"--priority"}, "flag needs an argument: -priority"},
        FailureCase{
            "not_a_number", {"-p", "high"}, "invalid value \"high\" for flag -p: parse error"},
        FailureCase{"bad_octal", {"-p", "08"}, "invalid value \"08\" for flag -p: parse error"},
        FailureCase{"bare_hex_prefix", {"-p=0x"}, "invalid value \"0x\" for flag -p: parse error"},
        FailureCase{"empty_number", {"-p="}, "invalid value \"\" for flag -p: parse error"},
        FailureCase{"too_large",
                    {"--priority", "9223372036854775808"},
                    "invalid value \"9223372036854775808\" for flag -priority: value out of range"},
        FailureCase{"too_small",
                    {"-p", "-9223372036854775809"},
                    "invalid value \"-9223372036854775809\" for flag -p: value out of range"},
        FailureCase{"escaped_value",
                    {"-p", "a\"b\n"},
                    "invalid value \"a\\\"b\\n\" for flag -p: parse error"},
        FailureCase{"bad_truth", {"-q=yes"}, "invalid boolean value \"yes\" for -q: parse error"},
        FailureCase{
            "empty_truth", {"--quiet="}, "invalid boolean value \"\" for -quiet: parse error"},
        FailureCase{"three_dashes", {"---q"}, "bad flag syntax: ---q"},
        FailureCase{"equals_after_dash", {"-=x"}, "bad flag syntax: -=x"},
        FailureCase{"equals_after_two_dashes", {"--=x"}, "bad flag syntax: --=x"}),
    [](const auto& info) { return info.param.name; });

TEST(Parser, DefaultsHoldUntilSetAndAreNotMarkedSet) {
  // The last argument is the default: 9 for the level, which the command line replaces with 2, and
  // "anon" for the name, which stays.
  const std::vector<Option> options{IntegerOption("level", "l", "", 9),
                                    TextOption("name", "", "", "anon")};
  auto parsed = ParseOptions(options, {"-l", "2"});
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->values.Integer("level"), 2);
  EXPECT_TRUE(parsed->values.IsSet("level"));
  EXPECT_EQ(parsed->values.Text("name"), "anon");
  // A default reads like any other value, so IsSet is how a caller learns whether the user gave
  // the option.
  EXPECT_FALSE(parsed->values.IsSet("name"));
  // A name that was never declared, or read as another kind, gives the zero value.
  EXPECT_EQ(parsed->values.Text("level"), "");
  EXPECT_EQ(parsed->values.Integer("missing"), 0);
}

// The words from "push" on are left for the command to parse, so a -v behind it isn't taken as the
// global switch. Moving words, as ParseCommandWords does, would break this.
TEST(Parser, GlobalWordsStopAtTheFirstWordThatIsNoOption) {
  const std::vector<Option> options{SwitchOption("version", "v", "")};
  auto parsed = ParseOptions(options, {"push", "-v"});
  ASSERT_TRUE(parsed.has_value());
  EXPECT_FALSE(parsed->values.Switch("version"));
  EXPECT_EQ(parsed->args, (Words{"push", "-v"}));
}

TEST(Values, TruthWordsAreExactlyTheListedOnes) {
  // ParseTruth returns an optional, and an empty one equals neither true nor false. These
  // comparisons therefore also prove that the word was recognised.
  for (const char* on : {"1", "t", "T", "true", "TRUE", "True"}) EXPECT_EQ(ParseTruth(on), true);
  for (const char* off : {"0", "f", "F", "false", "FALSE", "False"}) {
    EXPECT_EQ(ParseTruth(off), false);
  }
  // Matching is exact: other mixes of case, other numbers and surrounding spaces are refused with
  // an empty result, which differs from false.
  for (const char* other : {"", "yes", "tRUE", "2", " true"}) {
    EXPECT_FALSE(ParseTruth(other).has_value()) << other;
  }
}

// Every separator stays, around empty words too: they are a part of a pushed message.
TEST(Values, JoinWordsKeepsEmptyWords) {
  // A list of n words gets n-1 separators whatever the words hold: "a" and two empty words give
  // two separators, thus "a, , ". An empty list and a list with one word get none.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, ""},
      {{"a"}, "a"},
      {{"a", "b c"}, "a, b c"},
      {{"", "b"}, ", b"},
      {{"a", "", ""}, "a, , "},
  };
  for (const auto& [words, joined] : cases) EXPECT_EQ(JoinWords(words, ", "), joined) << joined;
}

}  // namespace
}  // namespace clarid::cmdline
