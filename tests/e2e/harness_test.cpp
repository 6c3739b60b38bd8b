// The harness itself, driven with small system programs whose behaviour is known.
#include <gtest/gtest.h>

#include "harness/process.hpp"
#include "harness/temp_dir.hpp"

namespace clarid::e2e {
namespace {

using std::chrono::milliseconds;

// Builds runs of cat, sh and sleep with Of, starts them through RunProgram or a hand-driven
// Process, and compares the Outcome with what those tools print and return. Of supplies the
// arguments, BasicEnvironment and a ten-second limit, and a test overrides just the fields it is
// about before the start. The Process tests wait for output after each write and close standard
// input before Finish, because cat ends only at end of input.
Invocation Of(std::string program, std::vector<std::string> args, Stdin input) {
  Invocation invocation{std::move(args), BasicEnvironment(), {}, std::move(input)};
  invocation.program = std::move(program);
  invocation.time_limit = milliseconds(10000);
  return invocation;
}

TEST(Harness, FeedsEachKindOfStandardInput) {
  const std::vector<std::pair<Stdin, std::string>> cases{
      {Stdin::Pipe("piped\n"), "piped\n"},
      {Stdin::EmptyPipe(), ""},
      {Stdin::File("in a file"), "in a file"},
      {Stdin::NullDevice(), ""},
  };
  for (const auto& [input, expected] : cases) {
    const Outcome outcome = RunProgram(Of("/bin/cat", {}, input));
    EXPECT_EQ(outcome.out, expected);
    EXPECT_EQ(outcome.status, 0);
  }
  // What the program sees its standard input as.
  const auto kind = [](Stdin input) {
    return RunProgram(Of("/bin/sh",
                         {"-c",
                          "test -t 0 && echo tty; test -p /dev/stdin && echo pipe; "
                          "test -f /dev/stdin && echo file; true"},
                         std::move(input)))
        .out;
  };
  // A failed test prints nothing, so the script prints one word for the kind it finds. The null
  // device is a character device but no terminal, pipe or regular file, hence the empty string in
  // the last case.
  EXPECT_EQ(kind(Stdin::Terminal()), "tty\n");
  EXPECT_EQ(kind(Stdin::EmptyPipe()), "pipe\n");
  EXPECT_EQ(kind(Stdin::File("")), "file\n");
  EXPECT_EQ(kind(Stdin::NullDevice()), "");
}

TEST(Harness, SeparatesOutputErrorAndStatus) {
  const Outcome outcome =
      RunProgram(Of("/bin/sh", {"-c", "echo out; echo err >&2; exit 7"}, Stdin::NullDevice()));
  EXPECT_EQ(outcome.out, "out\n");
  EXPECT_EQ(outcome.err, "err\n");
  EXPECT_EQ(outcome.status, 7);
  EXPECT_FALSE(outcome.timed_out);
}

TEST(Harness, GivesOnlyTheChosenEnvironmentAndFolder) {
  TempDir folder;
  // ${HOME-unset} gives the word only when HOME is not set at all, so even an empty HOME that
  // slipped through would show.
  Invocation invocation = Of("/bin/sh", {"-c", "pwd; echo \"${HOME-unset} ${ONLY}\""}, {});
  invocation.env = {{"ONLY", "this"}};
  invocation.cwd = folder.Path();
  const Outcome outcome = RunProgram(invocation);
  // The shell has no PWD to go by and prints the resolved folder, so a temporary folder reached
  // through a link must be resolved here too.
  EXPECT_EQ(outcome.out, std::filesystem::canonical(folder.Path()).string() + "\nunset this\n");
}

TEST(Harness, TalksStepByStepThroughAnOpenPipe) {
  Process cat(Of("/bin/cat", {}, Stdin::OpenPipe("first\n")));
  ASSERT_TRUE(cat.WaitForOutput("first\n", milliseconds(5000)));
  EXPECT_FALSE(cat.WaitForExit(milliseconds(50)));  // the pipe is still open
  cat.Write("second\n");
  ASSERT_TRUE(cat.WaitForOutput("second\n", milliseconds(5000)));
  cat.CloseStdin();
  const Outcome outcome = cat.Finish();
  EXPECT_EQ(outcome.out, "first\nsecond\n");
  EXPECT_EQ(outcome.status, 0);
}

TEST(Harness, TypesIntoATerminalAndSeesItsEcho) {
  Process cat(Of("/bin/cat", {}, Stdin::Terminal("typed\n")));
  ASSERT_TRUE(cat.WaitForOutput("typed\n", milliseconds(5000)));
  cat.CloseStdin();
  const Outcome outcome = cat.Finish();
  EXPECT_EQ(outcome.out, "typed\n");
  // The terminal echoes the typed line and turns its line feed into \r\n, while cat's own copy
  // arrives in out unchanged.
  EXPECT_EQ(outcome.terminal, "typed\r\n");
  EXPECT_EQ(outcome.status, 0);
}

TEST(Harness, KillsAProgramThatOutlivesItsTimeLimit) {
  Invocation invocation = Of("/bin/sleep", {"30"}, Stdin::NullDevice());
  invocation.time_limit = milliseconds(200);
  const Outcome outcome = RunProgram(invocation);
  EXPECT_TRUE(outcome.timed_out);
  // An end by signal is reported as 128 plus its number, here 137 for SIGKILL.
  EXPECT_EQ(outcome.status, 128 + 9);
}

}  // namespace
}  // namespace clarid::e2e
