// The program's entry, help screens and version as a user sees them.
#include <gtest/gtest.h>

#include <regex>

#include "harness/process.hpp"
#include "harness/temp_dir.hpp"

namespace clarid::e2e {
namespace {

// Runs the program through RunClarid, each time with a new home folder, and compares its two
// output streams and exit status with what the tables hold. Help and usage errors are compared
// byte for byte with the two texts below, so a new command, option or wording in the program needs
// the same edit here. The version output is matched by pattern instead, since its commit and build
// date differ between builds.
const std::string kAppHelp =
    "NAME:\n"
    "   Clarid - The official Clarid-CLI\n"
    "\n"
    "USAGE:\n"
    "   clarid [global options] command [command options] [arguments...]\n"
    "\n"
    "VERSION:\n"
    "   1.2.0\n"
    "\n"
    "COMMANDS:\n"
    "     init        Initializes the Clarid-CLI\n"
    "     version, v  Shows the version\n"
    "     config      Shows the config\n"
    "     push, p     Pushes a message\n"
    "     watch       Shows each new message as it arrives\n"
    "     app         Lists, creates, changes and deletes applications (the senders of messages)\n"
    "     client      Lists, creates, renames and deletes clients (the receivers of messages)\n"
    "     message     Lists and deletes the stored messages\n"
    "     user        Lists, creates, changes and deletes users; sets your password\n"
    "     server      Shows what the server says of itself\n"
    "     help, h     Shows a list of commands or help for one command\n"
    "\n"
    "GLOBAL OPTIONS:\n"
    "   --help, -h     show help\n"
    "   --version, -v  print the version\n";

// The `--retry` entry spans two literals but is one printed line: the first piece has no line
// feed, so the compiler joins them.
const std::string kPushHelp =
    "NAME:\n"
    "   clarid push - Pushes a message\n"
    "\n"
    "USAGE:\n"
    "   clarid push [command options] <message-text>\n"
    "\n"
    "DESCRIPTION:\n"
    "   the message can also provided in stdin f.ex:\n"
    "      echo my text | clarid push\n"
    "\n"
    "OPTIONS:\n"
    "   --priority value, -p value  Set the priority (default: 0)\n"
    "   --title value, -t value     Set the title (empty for app name)\n"
    "   --token value               Override the app token\n"
    "   --url value                 Override the Clarid URL\n"
    "   --quiet, -q                 Do not output anything (on success)\n"
    "   --retry value               Times to retry a failed connection or a 408/429/502/503/504 answer "
    "(default: 0)\n"
    "   --extras value              Send this JSON object as the message's extras\n"
    "   --extras-file value         Send the JSON object in this file as the extras\n"
    "   --json                      Print the created message as JSON, with its id\n";

// The version number is fixed, with its dots escaped, while commit and date are checked only for
// shape: 40 lowercase hex digits, and digit groups down to the second.
const std::regex kVersionLines(
    "Version:   1\\.2\\.0\n"
    "Commit:    [0-9a-f]{40}\n"
    "BuildDate: [0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{2}:[0-9]{2}:[0-9]{2}\n");

// The folder is both home and working directory, so no run sees files left by an earlier one. It
// is a local that outlives the RunProgram call, which has returned its outcome by the time the
// folder is destroyed.
Outcome RunClarid(std::vector<std::string> args, Stdin input = Stdin::NullDevice()) {
  TempDir home;
  // Filled by position: arguments, environment, working directory, input. Reordering the fields of
  // Invocation would affect this line.
  Invocation invocation{std::move(args), BasicEnvironment(home.String(), "tester"), home.Path(),
                        std::move(input)};
  return RunProgram(invocation);
}

// One command line with the exact text expected on each stream; an empty `err` demands that
// nothing is written there.
struct ScreenCase {
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int status;
};

class Screens : public ::testing::TestWithParam<ScreenCase> {};

// The time limit is asserted first, so a run that was cut short stops here instead of adding
// misleading text differences.
TEST_P(Screens, ShowExactTextAndStatus) {
  const ScreenCase& c = GetParam();
  const Outcome outcome = RunClarid(c.args);
  ASSERT_FALSE(outcome.timed_out);
  EXPECT_EQ(outcome.out, c.out);
  EXPECT_EQ(outcome.err, c.err);
  EXPECT_EQ(outcome.status, c.status);
}

// A bad flag is reported on standard output with status 1, and its message appears twice: after
// "Incorrect Usage" and again below the help. The prefix ends in a colon for push but in a full
// stop at the top level, and `--bogus` is reported with one dash. An unknown command or topic
// prints no help, only a line on standard error, with status 3.
INSTANTIATE_TEST_SUITE_P(
    Entry, Screens,
    ::testing::Values(
        ScreenCase{{}, kAppHelp, "", 0}, ScreenCase{{"--help"}, kAppHelp, "", 0},
        ScreenCase{{"help"}, kAppHelp, "", 0}, ScreenCase{{"help", "push"}, kPushHelp, "", 0},
        ScreenCase{{"h", "p"}, kPushHelp, "", 0}, ScreenCase{{"push", "--help"}, kPushHelp, "", 0},
        ScreenCase{{"push", "--bogus", "x"},
                   "Incorrect Usage: flag provided but not defined: -bogus\n\n" + kPushHelp +
                       "flag provided but not defined: -bogus\n",
                   "",
                   1},
        ScreenCase{{"push", "-p", "high", "x"},
                   "Incorrect Usage: invalid value \"high\" for flag -p: parse error\n\n" +
                       kPushHelp + "invalid value \"high\" for flag -p: parse error\n",
                   "",
                   1},
        ScreenCase{{"--bogus"},
                   "Incorrect Usage. flag provided but not defined: -bogus\n\n" + kAppHelp +
                       "flag provided but not defined: -bogus\n",
                   "",
                   1},
        ScreenCase{{"foo"}, "", "No help topic for 'foo'\n", 3},
        ScreenCase{{"help", "foo"}, "", "No help topic for 'foo'\n", 3}));

// `name` becomes the last part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct VersionCase {
  std::string name;
  std::vector<std::string> args;
  Stdin input;
};

class VersionStamps : public ::testing::TestWithParam<VersionCase> {};

// The stamps never wait for standard input, whatever it is connected to: a pipe that
// stays open would otherwise hold the run until the time limit.
TEST_P(VersionStamps, PrintsThreeStampLines) {
  // The parameter is const and shared, so RunClarid receives copies of the arguments and the
  // input.
  const VersionCase& c = GetParam();
  const Outcome outcome = RunClarid(c.args, c.input);
  ASSERT_FALSE(outcome.timed_out);
  // regex_match must cover the whole output, so a line before or after the three stamps fails too.
  EXPECT_TRUE(std::regex_match(outcome.out, kVersionLines)) << outcome.out;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.status, 0);
}

// Each spelling of the request is paired with a different kind of input. With `-v push x` the
// three stamps must be the entire output, so the option wins over the command after it.
INSTANTIATE_TEST_SUITE_P(
    Entry, VersionStamps,
    ::testing::Values(VersionCase{"command", {"version"}, Stdin::NullDevice()},
                      VersionCase{"alias", {"v"}, Stdin::EmptyPipe()},
                      VersionCase{"long_option", {"--version"}, Stdin::Pipe("text\n")},
                      VersionCase{"short_option", {"-v"}, Stdin::File("text\n")},
                      VersionCase{"option_before_command", {"-v", "push", "x"}, Stdin::Terminal()},
                      VersionCase{"open_pipe", {"version"}, Stdin::OpenPipe("text")}),
    [](const auto& info) { return info.param.name; });

// Compares the command with the option across two separate runs; a build date read from the clock
// at start would differ once a second had passed between them.
TEST(Entry, StampsAreTheSameEveryRun) {
  const Outcome first = RunClarid({"version"});
  const Outcome second = RunClarid({"--version"});
  EXPECT_EQ(first.out, second.out);
}

}  // namespace
}  // namespace clarid::e2e
