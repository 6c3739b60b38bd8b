// The program of `watch --exec`, run as a real process: what it gets, and the one line
// for every way it can fail.
#include "command/watch/program.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include "config_files.hpp"

namespace clarid::command::watch {
namespace {

using namespace std::chrono_literals;

// Quotes, command substitutions, a semicolon and a line feed would all change meaning if a shell
// ever read the text; the priority is negative to show that the sign survives.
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
  // Without this, writing to a program that has ended or closed its input would kill the test
  // process by SIGPIPE. The old handler is kept for TearDown.
  void SetUp() override { previous_ = ::signal(SIGPIPE, SIG_IGN); }
  void TearDown() override { ::signal(SIGPIPE, previous_); }

  sighandler_t previous_ = SIG_DFL;
};

TEST_F(WatchProgram, GetsTheMessageInItsEnvironmentAndItsJSONOnStandardInput) {
  const testsupport::TempFolder folder;
  ::setenv("CLARID_TITLE", "inherited, then replaced", 1);
  // Words after the script of `sh -c` become `$0` and `$1`, so the two paths need no quoting
  // inside the script.
  ProgramCall call{{"/bin/sh", "-c", "env > \"$0\"; cat > \"$1\"", folder / "env", folder / "in"}};
  // The input is handed over apart from the message and is deliberately not its full JSON, so the
  // check below shows that it arrives unchanged.
  const auto ran = RunProgram(call, hostile(), "{\"id\":7}\n", nullptr);
  ::unsetenv("CLARID_TITLE");
  ASSERT_TRUE(ran.has_value()) << ran.error().Error();
  const std::string env = testsupport::ReadFile(folder / "env");
  for (const std::string line : {
           "CLARID_MESSAGE=$(touch x) `touch y`; rm -rf z\nsecond line\n",
           "CLARID_TITLE=it's \"quoted\"\n",
           "CLARID_PRIORITY=-2\n",
           "CLARID_APPID=3\n",
           "CLARID_ID=7\n",
           "CLARID_DATE=2026-12-21T09:15:02Z\n",
       }) {
    // The line feed in front ties the match to the start of a line, so a longer variable name with
    // the same ending does not count.
    EXPECT_NE(env.find("\n" + line), std::string::npos) << line << " in\n" << env;
  }
  // The inherited title has to be replaced, not left beside the new one.
  EXPECT_EQ(env.find("inherited"), std::string::npos);
  EXPECT_EQ(testsupport::ReadFile(folder / "in"), "{\"id\":7}\n");
}

TEST_F(WatchProgram, FailuresAreOneLine) {
  struct Case {
    std::vector<std::string> argv;
    std::string line;
    std::string input = "{}\n";
  };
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
    // The limit of 200 ms holds for every case, but only `sleep 30` is meant to reach it.
    const auto ran = RunProgram({c.argv, 200ms}, hostile(), c.input, nullptr);
    ASSERT_FALSE(ran.has_value()) << c.line;
    EXPECT_EQ(ran.error().Error(), c.line);
  }
}

TEST_F(WatchProgram, ProgramThatReadsNothingStillSucceeds) {
  // One MiB is more than a pipe normally holds, so the input cannot all be delivered. Success
  // depends on the exit status, not on whether the input was read.
  EXPECT_TRUE(RunProgram({{"true"}}, hostile(), std::string(1 << 20, 'x'), nullptr).has_value());
}

TEST_F(WatchProgram, StopEndsARunningProgramWithoutAReport) {
  auto stop = std::make_shared<Context>();
  // Cancelled before the program starts, so the stop has to be noticed even when it came first.
  // The limit of 60 s is longer than the sleep and cannot be what ends it, and being stopped
  // counts as success.
  stop->Cancel();
  EXPECT_TRUE(RunProgram({{"sleep", "30"}, 60s}, hostile(), "", stop).has_value());
}

}  // namespace
}  // namespace clarid::command::watch
