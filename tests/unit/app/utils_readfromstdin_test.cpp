#include "utils/readfromstdin.hpp"

#include <gtest/gtest.h>

#include "utils/exitwith.hpp"
#include "utils_fakes.hpp"

namespace clarid {
namespace {

struct StdinCase {
  std::string name;
  InputKind kind;
  std::string content;
  std::string expected;
};

// Lines that each say where they stand, so a piece out of place shows.
std::string Numbered(int lines) {
  std::string text;
  for (int line = 0; line < lines; ++line) text += std::to_string(line) + "\n";
  return text;
}

class ReadFromCases : public ::testing::TestWithParam<StdinCase> {};

TEST_P(ReadFromCases, ReadsOnlyPipesAndRegularFiles) {
  const StdinCase& c = GetParam();
  testsupport::FakeWorld world(c.content, c.kind);
  EXPECT_EQ(ReadFrom(world.io), c.expected);
  // What is not read stays in the stream for whoever reads next.
  EXPECT_EQ(world.in.Taken(), c.expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    Stdin, ReadFromCases,
    ::testing::Values(
        StdinCase{"pipe_keeps_final_line_feed", InputKind::kPipe, "hello\n", "hello\n"},
        StdinCase{"pipe_keeps_blanks_and_lines", InputKind::kPipe, "  a\n\nb  ", "  a\n\nb  "},
        StdinCase{"empty_pipe", InputKind::kPipe, "", ""},
        StdinCase{"regular_file", InputKind::kRegularFile, "line\n", "line\n"},
        // Past the short-string room, where the text is first allocated and the library
        // may allocate more than was asked.
        StdinCase{"pipe_just_past_short_text", InputKind::kPipe, "line two\nline three\n",
                  "line two\nline three\n"},
        StdinCase{"pipe_of_several_blocks", InputKind::kPipe, Numbered(300000), Numbered(300000)},
        StdinCase{"terminal_is_not_read", InputKind::kTerminal, "typed\n", ""},
        StdinCase{"device_or_socket_is_not_read", InputKind::kOther, "bytes", ""},
        StdinCase{"unknown_status_is_not_read", InputKind::kUnknown, "bytes", ""}),
    [](const auto& info) { return info.param.name; });

TEST(ExitWith, PrintsPartsOnOneLineAndEndsWithStatusOne) {
  testsupport::FakeWorld world;
  try {
    Exit1With(world.io, "cannot read config:", MakeError("permission denied"), 3);
    FAIL() << "Exit1With returned";
  } catch (const testsupport::ExitStatus& exit) {
    EXPECT_EQ(exit.status, 1);
  }
  EXPECT_EQ(world.out.str(), "cannot read config: permission denied 3\n");
}

}  // namespace
}  // namespace clarid
