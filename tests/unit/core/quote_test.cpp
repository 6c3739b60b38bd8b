/*
 * Table tests for two ways of making text printable: one wraps it in double quotes and also
 * escapes quotes and backslashes, the other leaves those as they are and escapes only control
 * characters and bytes that are not UTF-8.
 */
#include <clarid/core/quote.hpp>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace clarid {
namespace {

TEST(Quote, EscapesWhatIsNotPrintable) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"plain", "\"plain\""},
      {"", "\"\""},
      {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
      {"\t\r\n\a\b\f\v", "\"\\t\\r\\n\\a\\b\\f\\v\""},
      {std::string("\x01\x7f", 2), "\"\\x01\\x7f\""},
      {std::string("\0", 1), "\"\\x00\""},
      {"héllo ⠋", "\"héllo ⠋\""},
      {"\xff\xc3", "\"\\xff\\xc3\""},  // not UTF-8
      {"\xc2\x85", "\"\\u0085\""},     // a control character beyond ASCII
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(Quote(text), quoted) << text;
}

TEST(EscapeControls, EscapesControlsAndStrayBytesOnly) {
  // The explicit length 10 counts bytes: three letters, the NUL, 0xff, two for U+0085, a space and
  // two for é. Without it the string would end at the NUL.
  const std::vector<std::pair<std::string, std::string>> cases{
      {R"({"error":"a\b"})", R"({"error":"a\b"})"},
      {"tab\there\x1b[31m", "tab\\there\\x1b[31m"},
      {std::string("nul\0\xff\xc2\x85 é", 10), "nul\\x00\\xff\\u0085 é"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(EscapeControls(text), escaped) << text;
}

}  // namespace
}  // namespace clarid
