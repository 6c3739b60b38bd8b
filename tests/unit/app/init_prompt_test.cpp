/*
 * Checks the building blocks of the prompts: trimming white space, reading one answer per line and
 * printing an error. The prompt tests share one line reader between successive questions, so piped
 * answers are handed out in order, and each answer is trimmed before it is returned. Input that
 * ends before a line feed is treated as the end, which prints EOF and exits with status 1.
 */
#include "command/initialize/prompt.hpp"

#include <gtest/gtest.h>

#include "utils_fakes.hpp"

namespace clarid::command {
namespace {

using testsupport::ExitStatus;
using testsupport::FakeWorld;
using testsupport::kTesterEnvironment;

struct TrimCase {
  // Becomes part of the generated test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::string input;
  std::string want;
};

class TrimSpaceTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimSpaceTest, DropsWhiteSpaceAtBothEndsOnly) {
  EXPECT_EQ(TrimSpace(GetParam().input), GetParam().want);
}

// White space here means the Unicode set, so several bytes may have to go at once: C2 A0 before x
// is removed as one character. In C0 A0 the second byte does not count alone, and as C0 starts no
// valid character, both bytes stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrimSpaceTest,
    ::testing::Values(TrimCase{"Empty", "", ""}, TrimCase{"OnlyBlanks", " \t\r\n\v\f ", ""},
                      TrimCase{"AsciiAround", "\t  2 \r\n", "2"},
                      TrimCase{"InnerBlanksKept", " a b ", "a b"},
                      TrimCase{"NextLine", "\xC2\x85x\xC2\x85", "x"},
                      TrimCase{"NoBreakSpace", "\xC2\xA0x\xC2\xA0", "x"},
                      TrimCase{"OghamAndEnQuad", "\xE1\x9A\x80\xE2\x80\x80x\xE2\x80\x8A", "x"},
                      TrimCase{"LineAndParagraphSeparator", "\xE2\x80\xA8x\xE2\x80\xA9", "x"},
                      TrimCase{"NarrowAndMathSpace", "\xE2\x80\xAFx\xE2\x81\x9F", "x"},
                      TrimCase{"IdeographicSpace", "\xE3\x80\x80x\xE3\x80\x80", "x"},
                      // Neither zero-width space nor the byte-order mark counts as white space.
                      TrimCase{"ZeroWidthSpaceKept", "\xE2\x80\x8Bx\xE2\x80\x8B",
                               "\xE2\x80\x8Bx\xE2\x80\x8B"},
                      TrimCase{"ByteOrderMarkKept", "\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
                      // A lone continuation byte or a cut sequence is not white space, and trimming
                      // must not look into it for one.
                      TrimCase{"InvalidBytesStop", "\x85 x \xC2", "\x85 x \xC2"},
                      TrimCase{"OverlongBlankKept", "\xC0\xA0x", "\xC0\xA0x"},
                      TrimCase{"MultiByteLettersKept", " \xC3\xA9t\xC3\xA9 ", "\xC3\xA9t\xC3\xA9"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputStringTest, ServesPipedLinesToPromptsInOrder) {
  // The carriage return in the second line goes with the trimming, and the empty third line is a
  // valid answer, not the end of input.
  FakeWorld f(kTesterEnvironment, "  first \nsecond\r\n\nlast\n");
  LineReader lines(f.in);
  EXPECT_EQ(inputString(f.io, lines, "A: "), "first");
  EXPECT_EQ(inputString(f.io, lines, "B: "), "second");
  EXPECT_EQ(inputString(f.io, lines, "C: "), "");
  EXPECT_EQ(inputString(f.io, lines, ""), "last");
  EXPECT_EQ(f.out.str(), "A: B: C: ");
}

TEST(InputStringTest, EndOfInputPrintsEofAndExitsWithOne) {
  // Text without a closing line feed is dropped: the second input gives the same output and status
  // as the empty one.
  for (std::string input : {"", "typed but not finished"}) {
    FakeWorld f(kTesterEnvironment, input);
    LineReader lines(f.in);
    try {
      inputString(f.io, lines, "Clarid URL: ");
      // Reached only if the prompt returns, which would otherwise let the test pass without any
      // check.
      ADD_FAILURE() << "returned at the end of input " << ::testing::PrintToString(input);
    } catch (const ExitStatus& exit) {
      EXPECT_EQ(exit.status, 1);
    }
    EXPECT_EQ(f.out.str(), "Clarid URL: EOF\n");
  }
}

// The function adds the word Error in front and a blank between the two texts, so callers pass
// neither.
TEST(ErredTest, PrintsErrorLineThenEmptyLine) {
  FakeWorld f(kTesterEnvironment, "");
  erred(f.io, "Could not parse URL:", MakeError("missing ]"));
  EXPECT_EQ(f.out.str(), "Error Could not parse URL: missing ]\n\n");
}

}  // namespace
}  // namespace clarid::command
