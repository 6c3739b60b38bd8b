// The program of `watch --exec`, run as a real process: what it gets, and the one line
// for every way it can fail.
#include "command/watch/program.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <sys/stat.h>

#include <filesystem>

#include "command/watch/placeholders.hpp"
#include "config_files.hpp"
#include "utils/io.hpp"

namespace clarid::command::watch {
namespace {

using namespace std::chrono_literals;

// The message most tests here send: quotes, command substitution, a `;` and a newline, each of
// which a shell would act on if a value were ever pasted into a script. Its id 7 is the "(message
// 7)" of the failure lines below, so changing it changes those.
model::Message hostile() {
  model::Message message;
  message.ID = 7;
  message.ApplicationID = 3;
  message.Title = "it's \"quoted\"";
  message.Message = "$(touch x) `touch y`; rm -rf z\nsecond line";
  message.Priority = -2;
  message.Date = model::DateTime::FromCivil(2026, 12, 21, 9, 15, 2);
  return message;
}

// The watcher ignores SIGPIPE while it runs programs; so do these tests.
class WatchProgram : public ::testing::Test {
 protected:
  // With SIGPIPE ignored, a write to a program that has already exited fails with EPIPE instead of
  // killing the whole test process.
  void SetUp() override { previous_ = ::signal(SIGPIPE, SIG_IGN); }
  void TearDown() override { ::signal(SIGPIPE, previous_); }

  // What SetUp replaced, put back by TearDown so that tests outside this fixture see the signal as
  // it was.
  sighandler_t previous_ = SIG_DFL;
};

TEST_F(WatchProgram, GetsTheMessageInItsEnvironmentAndItsJSONOnStandardInput) {
  const testsupport::TempFolder folder;
  // After `sh -c script`, the next arguments become $0 and $1, so the two paths reach the script
  // without being quoted into it.
  ProgramCall call{{"/bin/sh", "-c", "env > \"$0\"; cat > \"$1\"", folder / "env", folder / "in"}};
  // The watcher's environment as its world gives it, not the test process's.
  call.environment = {"CLARID_TITLE=inherited, then replaced", "KEPT=from the watcher"};
  const auto ran = RunProgram(call, hostile(), "{\"id\":7}\n", nullptr);
  ASSERT_TRUE(ran.has_value()) << ran.error().Error();
  // The added newline lets the first variable match too: each search below begins with "\n", which
  // ties a name to the start of a line.
  const std::string env = "\n" + testsupport::ReadFile(folder / "env");
  for (const std::string line : {
           "CLARID_MESSAGE=$(touch x) `touch y`; rm -rf z\nsecond line\n",
           "CLARID_TITLE=it's \"quoted\"\n",
           "CLARID_PRIORITY=-2\n",
           "CLARID_APPID=3\n",
           "CLARID_ID=7\n",
           "CLARID_DATE=2026-12-21T09:15:02Z\n",
           "KEPT=from the watcher\n",
       }) {
    EXPECT_NE(env.find("\n" + line), std::string::npos) << line << " in\n" << env;
  }
  // The watcher's own CLARID_TITLE has to be replaced, not kept beside the message's one.
  EXPECT_EQ(env.find("inherited"), std::string::npos);
  // Nothing may leak from the test process: each name it has itself must be absent, apart from
  // those the shell sets on its own.
  for (const std::string& entry : ProcessEnvironment()) {
    const std::string name = entry.substr(0, entry.find('='));
    if (name == "PWD" || name == "OLDPWD" || name == "SHLVL" || name == "_") continue;  // sh's
    // The newline before and the "=" after make this a match on the whole name, so PATH is not
    // found inside a longer name.
    EXPECT_EQ(env.find("\n" + name + "="), std::string::npos) << name << " in\n" << env;
  }
  EXPECT_EQ(testsupport::ReadFile(folder / "in"), "{\"id\":7}\n");
}

// Each argument reaches the program as one argument with the message's values in it; the
// program prints them between brackets, one a line, and nothing of them runs.
TEST_F(WatchProgram, PlaceholdersFillSingleArgumentsAndRunNothing) {
  const testsupport::TempFolder folder;
  model::Message message = hostile();
  message.Title = "-u critical";
  // The text holds {title} and {{ itself, which shows that filled-in values are not searched for
  // placeholders again.
  message.Message = "$(touch made) `touch made`; \"q\" 'q'\nline {title} {{";
  struct Case {
    std::string argument;
    std::string reaches;
  };
  // Doubled braces become single ones: "{{title}} }}{{" reads as {, title, }, a space, } and {,
  // giving "{title} }{". The empty argument must still arrive as an argument and print "[]".
  const std::vector<Case> cases{
      {"{title}", "-u critical"},
      {"{message}", "$(touch made) `touch made`; \"q\" 'q'\nline {title} {{"},
      {"[{priority}|{id}|{appid}]", "[-2|7|3]"},
      {"{date}", "2026-12-21T09:15:02Z"},
      {"{{title}} }}{{", "{title} }{"},
      {"", ""},
      {"plain -- text", "plain -- text"},
  };
  // `for a` walks the arguments from $1 on, so the folder in $0 is not printed. The `cd` comes
  // first so that a `touch made` that did run would leave its file where the last check looks.
  ProgramCall call{{"/bin/sh", "-c", "cd \"$0\" && for a; do printf '[%s]\\n' \"$a\"; done > out",
                    folder.path()}};
  std::string expected;
  for (const Case& c : cases) {
    ASSERT_TRUE(CheckPlaceholders(c.argument)) << c.argument;
    // All cases share one run, so `expected` has to grow in the same order as the arguments.
    call.argv.push_back(c.argument);
    expected += "[" + c.reaches + "]\n";
  }
  const auto ran = RunProgram(call, message, "", nullptr);
  ASSERT_TRUE(ran.has_value()) << ran.error().Error();
  EXPECT_EQ(testsupport::ReadFile(folder / "out"), expected);
  EXPECT_FALSE(std::filesystem::exists(folder / "made"));
}

// A text beyond what Linux takes in one variable or argument is cut at a character below
// that limit and said to be cut; the program still runs, and its input has it whole.
TEST_F(WatchProgram, TextsTooLongForTheSystemAreCutAndTheProgramRuns) {
  const testsupport::TempFolder folder;
  model::Message message = hostile();
  std::string long_text;
  while (long_text.size() < 200 * 1024) long_text += "a\xC3\xA9";  // "aé", 3 bytes
  message.Message = long_text;
  // Only the message is too long, so exactly one TRUNCATED line is expected in `told`.
  message.Title = "short";
  const std::string input = "{\"message\":\"" + long_text + "\"}\n";
  // The same text takes both routes, as the argument $1 and as the variable CLARID_MESSAGE, while
  // standard input carries the uncut one.
  ProgramCall call{{"/bin/sh", "-c",
                    "printf %s \"$1\" > \"$0/argument\"; printf %s \"$CLARID_MESSAGE\" > "
                    "\"$0/variable\"; env | grep TRUNCATED > \"$0/told\"; cat > \"$0/in\"",
                    folder.path(), "{message}"}};
  const auto ran = RunProgram(call, message, input, nullptr);
  ASSERT_TRUE(ran.has_value()) << ran.error().Error();
  for (const char* name : {"argument", "variable"}) {
    const std::string got = testsupport::ReadFile(folder / name);
    // Together with the next check this allows 130049 to 131071 bytes: under the limit, yet with
    // less than 1 KiB given away.
    EXPECT_LT(got.size(), 128u * 1024) << name;
    EXPECT_GT(got.size(), 127u * 1024) << name;
    EXPECT_EQ(got, long_text.substr(0, got.size())) << name;
    // \xC3 is the first of the two bytes of "é". A plain cut at 131072 bytes would end on it, as
    // 131072 is 43690 * 3 + 2.
    EXPECT_NE(got.back(), '\xC3') << name << " ends inside a character";
  }
  EXPECT_EQ(testsupport::ReadFile(folder / "told"), "CLARID_MESSAGE_TRUNCATED=1\n");
  EXPECT_EQ(testsupport::ReadFile(folder / "in"), input);
}

TEST(WatchPlaceholders, BracesThatAreNeitherPlaceholderNorDoubledAreRefused) {
  const std::string kKnown =
      " (placeholders are {title} {message} {priority} {id} {appid} {date}; {{ and }} stand "
      "for braces)";
  // Names are case-sensitive, and an empty name is refused like an unknown one. Literal JSON is
  // refused as well, so its braces have to be doubled.
  const std::pair<std::string, std::string> cases[] = {
      {"{Title}", "invalid program argument \"{Title}\": no placeholder {Title}" + kKnown},
      {"{}", "invalid program argument \"{}\": no placeholder {}" + kKnown},
      {"x{title", "invalid program argument \"x{title\": a lone {" + kKnown},
      {"{\"a\":1}", "invalid program argument \"{\"a\":1}\": no placeholder {\"a\":1}" + kKnown},
      {"a}b", "invalid program argument \"a}b\": a lone }" + kKnown},
  };
  for (const auto& [argument, line] : cases) {
    const Status checked = CheckPlaceholders(argument);
    ASSERT_FALSE(checked) << argument;
    EXPECT_EQ(checked.error().Error(), line);
  }
}

// The program is found once, before watching starts.
TEST(WatchProgramLookup, FindsAnExecutableFileAsAShellWould) {
  const testsupport::TempFolder folder;
  testsupport::WriteFile(folder / "first/hook", "#!/bin/sh\n");  // not executable
  testsupport::WriteFile(folder / "second/hook", "#!/bin/sh\n");
  ASSERT_EQ(::chmod((folder / "second/hook").c_str(), 0755), 0);
  // A folder normally carries execute bits, so a check of the mode alone would accept it as a
  // program.
  std::filesystem::create_directories(folder / "third/folder-hook");
  // `first` comes before `second`, so the lookup has to pass over the hook that cannot be executed
  // and go on searching.
  const std::string path = folder / "first" + ":" + folder / "second";
  struct Case {
    std::string name;
    std::optional<std::string> search_path;
    Result<std::string> found;
  };
  // A name with a slash is taken as a path and not searched for, hence its different error lines.
  // Without a search path, a bare name such as "sh" is still found, in a default place.
  const std::vector<Case> cases{
      {"hook", path, folder / "second/hook"},
      {"hook", folder / "first", Fail("exec hook: not found in PATH (" + folder / "first" + ")")},
      {"folder-hook", folder / "third",
       Fail("exec folder-hook: not found in PATH (" + folder / "third" + ")")},
      {folder / "second/hook", std::nullopt, folder / "second/hook"},
      {folder / "first/hook", path,
       Fail("exec " + folder / "first/hook" + ": not an executable file")},
      {folder / "none", path, Fail("exec " + folder / "none" + ": no such file or directory")},
      {"sh", std::nullopt, std::string("/bin/sh")},
  };
  for (const Case& c : cases) {
    const auto found = FindProgram(c.name, c.search_path);
    // Both sides must agree on success before the next check, which then compares two paths or two
    // error lines.
    ASSERT_EQ(found.has_value(), c.found.has_value()) << c.name;
    EXPECT_EQ(found ? *found : found.error().Error(), c.found ? *c.found : c.found.error().Error())
        << c.name;
  }
}

TEST_F(WatchProgram, FailuresAreOneLine) {
  struct Case {
    std::vector<std::string> argv;
    std::string line;
    std::string input = "{}\n";
  };
  // `$$` is the shell's own process id, so that case kills itself.
  const std::vector<Case> cases{
      {{"false"}, "exec false (message 7): exit status 1"},
      {{"/nonexistent/notify"},
       "exec /nonexistent/notify (message 7): cannot run: no such file or directory"},
      {{"sh", "-c", "kill -KILL $$"}, "exec sh (message 7): ended by signal 9"},
      {{"sleep", "30"}, "exec sleep (message 7): stopped, still running after 200 ms"},
      // Four MiB that nobody reads: no SIGPIPE, no blocked watcher.
      {{"sh", "-c", "exit 3"}, "exec sh (message 7): exit status 3", std::string(4 << 20, 'x')},
  };
  for (const Case& c : cases) {
    // The 200 ms limit holds for each case, but only `sleep 30` is meant to reach it; the others
    // must end within it to get their own line.
    const auto ran = RunProgram({c.argv, 200ms}, hostile(), c.input, nullptr);
    ASSERT_FALSE(ran.has_value()) << c.line;
    EXPECT_EQ(ran.error().Error(), c.line);
  }
}

// One MiB is more than a pipe holds by default on Linux, so input is still unwritten when `true`
// exits. That counts as success, since the exit status decides.
TEST_F(WatchProgram, ProgramThatReadsNothingStillSucceeds) {
  EXPECT_TRUE(RunProgram({{"true"}}, hostile(), std::string(1 << 20, 'x'), nullptr).has_value());
}

// The context is cancelled before the call, and the 60 s limit is longer than the sleep, so a
// timeout cannot be what ends the program. A stop yields success, which leaves the caller no error
// line to report.
TEST_F(WatchProgram, StopEndsARunningProgramWithoutAReport) {
  auto stop = std::make_shared<Context>();
  stop->Cancel();
  EXPECT_TRUE(RunProgram({{"sleep", "30"}, 60s}, hostile(), "", stop).has_value());
}

}  // namespace
}  // namespace clarid::command::watch
