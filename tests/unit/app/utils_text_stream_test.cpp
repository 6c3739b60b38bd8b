// The buffered standard streams of the commands: lines, bytes and numbers as the
// readers and printers of the commands take them.
#include "utils/text_stream.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace clarid {
namespace {

// Lines longer than one read of the source, an empty line, and an unfinished last line
// whose bytes are handed over; a byte read after the lines comes from the same buffer.
TEST(TextInputTest, LinesAcrossReadsOfTheSource) {
  const std::string long_line(200 * 1024, 'x');
  StringInput in(long_line + "\n\nrest\nab");
  std::string line;
  ASSERT_EQ(in.ReadLine(line), TextInput::Line::kRead);
  EXPECT_EQ(line, long_line);
  ASSERT_EQ(in.ReadLine(line), TextInput::Line::kRead);
  EXPECT_EQ(line, "");
  EXPECT_EQ(in.Get(), 'r');
  char bytes[4];
  EXPECT_EQ(in.Read(bytes, sizeof bytes), sizeof bytes);
  EXPECT_EQ(std::string(bytes, sizeof bytes), "est\n");
  EXPECT_EQ(in.ReadLine(line), TextInput::Line::kEnded);
  EXPECT_EQ(line, "ab");
  EXPECT_EQ(in.Get(), std::nullopt);
  EXPECT_FALSE(in.Failed());
}

TEST(TextOutputTest, NumbersAndCharactersPrintAsText) {
  StringOutput out;
  out << 'a' << std::size_t{42} << ' ' << -7 << ' ' << std::int64_t{1} << "b" << std::string("c");
  EXPECT_EQ(out.str(), "a42 -7 1bc");
  EXPECT_TRUE(out);
}

}  // namespace
}  // namespace clarid
