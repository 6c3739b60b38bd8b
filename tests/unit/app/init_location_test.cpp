/*
 * Checks the menu that asks where a new configuration file should go, together with the strict
 * number parser behind it. Scripted input is fed through a line reader, and the menu is printed
 * anew until a trimmed answer parses to a number from one to the count of locations. End of input
 * leaves the loop by the fake exit, which throws.
 */
#include "command/initialize/location.hpp"

#include <gtest/gtest.h>

#include "utils_fakes.hpp"

namespace clarid::command {
namespace {

using testsupport::ExitStatus;
using testsupport::FakeWorld;
using testsupport::kTesterEnvironment;

// One full round of the menu. The last line feed follows the answer; at end of input EOF is
// printed in front of it.
const std::string kMenu =
    "Where to put the config file?\n"
    "1. ./cli.json\n"
    "2. /home/tester/.clarid/cli.json\n"
    "3. /etc/clarid/cli.json\n"
    "Enter a number: \n";

struct DecimalCase {
  std::string text;
  std::optional<long long> want;
};

TEST(ParseDecimalTest, AcceptsSignAndDigitsOnly) {
  // The whole text must be consumed, so even a trailing blank fails and trimming is left to the
  // caller. Leading zeros do not mean octal, and a twenty-digit number yields nullopt because it
  // exceeds long long, whose largest value has nineteen digits.
  const DecimalCase cases[] = {
      {"2", 2},
      {"+3", 3},
      {"-1", -1},
      {"007", 7},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"x", std::nullopt},
      {"2x", std::nullopt},
      {"1.", std::nullopt},
      {"2 ", std::nullopt},
      {"+-2", std::nullopt},
      {"--2", std::nullopt},
      {"0x2", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseDecimal(c.text), c.want) << '"' << c.text << '"';
  }
}

const std::vector<std::string> kLocations{"./cli.json", "/home/tester/.clarid/cli.json",
                                          "/etc/clarid/cli.json"};

TEST(InputConfigLocationTest, AnswersOutOfRangeOrNotNumbersShowTheMenuAgain) {
  // Five answers are rejected: 0 and 4 lie outside 1 to 3, x and the empty line are no numbers,
  // and -1 parses but is too small. The sixth is trimmed to 2, so the menu appears six times.
  FakeWorld f(kTesterEnvironment, "0\n4\nx\n\n-1\n 2 \n");
  LineReader lines(f.in);
  EXPECT_EQ(inputConfigLocation(f.io, lines, kLocations), "/home/tester/.clarid/cli.json");
  std::string want;
  for (int i = 0; i < 6; ++i) want += kMenu;
  EXPECT_EQ(f.out.str(), want);
}

TEST(InputConfigLocationTest, EachNumberChoosesItsLocation) {
  const std::pair<std::string, std::string> cases[] = {
      {"1\n", "./cli.json"}, {"+3\n", "/etc/clarid/cli.json"}, {"03\n", "/etc/clarid/cli.json"}};
  for (const auto& [input, want] : cases) {
    FakeWorld f(kTesterEnvironment, input);
    LineReader lines(f.in);
    EXPECT_EQ(inputConfigLocation(f.io, lines, kLocations), want) << input;
    EXPECT_EQ(f.out.str(), kMenu);
  }
}

TEST(InputConfigLocationTest, EndOfInputAtTheMenuExits) {
  // 9 is out of range, so the menu comes back and then meets the end of input.
  FakeWorld f(kTesterEnvironment, "9\n");
  LineReader lines(f.in);
  EXPECT_THROW(inputConfigLocation(f.io, lines, kLocations), ExitStatus);
  EXPECT_EQ(f.out.str(), kMenu +
                             "Where to put the config file?\n"
                             "1. ./cli.json\n"
                             "2. /home/tester/.clarid/cli.json\n"
                             "3. /etc/clarid/cli.json\n"
                             "Enter a number: EOF\n");
}

}  // namespace
}  // namespace clarid::command
