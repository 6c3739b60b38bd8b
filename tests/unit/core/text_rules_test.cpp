// The small rules every layer shares: ASCII case, UTF-8 sequences, lexical paths,
// system-error texts, the descriptor byte source and the steady clock's sums.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/internal/ascii.hpp"
#include "core/internal/base64.hpp"
#include "core/internal/fd_source.hpp"
#include "core/internal/path.hpp"
#include "core/internal/steady_time.hpp"
#include "core/internal/system_error.hpp"
#include "core/internal/utf8.hpp"

namespace clarid {
using namespace core_internal;
}

namespace clarid {
namespace {

TEST(AsciiCase, OnlyTheAsciiLettersChange) {
  // Bytes above 0x7f are parts of UTF-8 letters and keep their value in every locale.
  const std::string latin1_capital_e_acute = "\xc3\x89";
  EXPECT_EQ(AsciiLower("Content-TYPE/" + latin1_capital_e_acute + "@[`{"),
            "content-type/" + latin1_capital_e_acute + "@[`{");
  EXPECT_EQ(AsciiUpper("post-\xc3\xa9@[`{"), "POST-\xc3\xa9@[`{");
}

TEST(AsciiCase, EqualsIgnoringCase) {
  const std::vector<std::tuple<std::string, std::string, bool>> cases{
      {"Content-Length", "content-length", true},
      {"X-CLARID-KEY", "x-clarid-key", true},
      {"", "", true},
      {"Host", "Hos", false},
      {"Hos", "Host", false},
      {"@", "`", false},  // neighbours of the letters, 0x40 and 0x60
      {"[", "{", false},
      {"\xc3\x89", "\xc3\xa9", false},
  };
  for (const auto& [a, b, equal] : cases)
    EXPECT_EQ(EqualsIgnoringCase(a, b), equal) << a << " " << b;
}

// Headers are looked up by this rule in the library and the program: the first of a
// repeated name counts.
TEST(AsciiCase, FindIgnoringCaseTakesTheFirstMatch) {
  const std::vector<std::pair<std::string, std::string>> headers{
      {"Retry-After", "7"}, {"content-type", "text/plain"}, {"Content-Type", "text/html"}};
  ASSERT_NE(FindIgnoringCase(headers, "CONTENT-TYPE"), nullptr);
  EXPECT_EQ(*FindIgnoringCase(headers, "CONTENT-TYPE"), "text/plain");
  EXPECT_EQ(FindIgnoringCase(headers, "Content-Typ"), nullptr);
  EXPECT_EQ(FindIgnoringCase({}, "Retry-After"), nullptr);
}

// The edges of well-formed UTF-8: each first and last character of a length, and the
// bytes just past them.
TEST(Utf8Rule, DecodesOnlyWellFormedSequences) {
  const std::tuple<std::string, char32_t, std::size_t> cases[] = {
      {"", 0, 0},
      {"A", 'A', 1},
      {"\x7f", 0x7F, 1},
      {"\xc2\x80", 0x80, 2},
      {"\xdf\xbf", 0x7FF, 2},
      {"\xe0\xa0\x80", 0x800, 3},
      {"\xed\x9f\xbf", 0xD7FF, 3},
      {"\xee\x80\x80", 0xE000, 3},
      {"\xe2\x82\xac rest", 0x20AC, 3},  // only the first character
      {"\xf0\x90\x80\x80", 0x10000, 4},
      {"\xf4\x8f\xbf\xbf", 0x10FFFF, 4},
      {"\x80", 0, 0},              // a stray continuation byte
      {"\xc1\xbf", 0, 0},          // overlong
      {"\xe0\x9f\xbf", 0, 0},      // overlong
      {"\xf0\x8f\xbf\xbf", 0, 0},  // overlong
      {"\xed\xa0\x80", 0, 0},      // a surrogate
      {"\xed\xbf\xbf", 0, 0},      // a surrogate
      {"\xf4\x90\x80\x80", 0, 0},  // above U+10FFFF
      {"\xf5\x80\x80\x80", 0, 0},  // above U+10FFFF
      {"\xff", 0, 0},
      {"\xe2\x82", 0, 0},          // cut
      {"\xe2\x28\xa1", 0, 0},      // no continuation byte
      {"\xf0\x90\x80\x28", 0, 0},  // no continuation byte at the end
  };
  for (const auto& [text, code_point, length] : cases) {
    const Utf8Sequence decoded = DecodeUtf8(text);
    EXPECT_EQ(decoded.length, length) << testing::PrintToString(text);
    if (length != 0) {
      EXPECT_EQ(decoded.code_point, code_point) << testing::PrintToString(text);
    }
  }
}

TEST(CleanPathRule, Cases) {
  for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"", "."},
           {"/", "/"},
           {"a//b/./c/", "a/b/c"},
           {"/../a/..", "/"},
           {"../../a", "../../a"},
           {"a/../../b", "../b"},
           {"/home/u/.clarid/../.clarid/cli.json", "/home/u/.clarid/cli.json"},
       }) {
    EXPECT_EQ(CleanPath(in), out) << in;
  }
}

// Every reason the system gives reads as the rest of a sentence, whoever prints it.
TEST(SystemErrorTextRule, OperationPathAndReasonInLowerCase) {
  EXPECT_EQ(SystemErrorText("stat", "/x", ENOENT), "stat /x: no such file or directory");
  EXPECT_EQ(SystemErrorText("open", "./cli.json", EACCES), "open ./cli.json: permission denied");
  for (const auto& [given, reason] : std::vector<std::pair<std::string, std::string>>{
           {"Connection timed out", "connection timed out"},
           {"no such host", "no such host"},
           {"", ""}}) {
    EXPECT_EQ(SystemReason(given), reason) << given;
  }
  EXPECT_EQ(SystemReason(EISDIR), "is a directory");
}

class FdSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::pipe2(fds_, O_CLOEXEC), 0); }
  void TearDown() override {
    for (int fd : fds_) {
      if (fd >= 0) ::close(fd);
    }
  }
  bool Open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }
  int fds_[2] = {-1, -1};
};

TEST_F(FdSourceTest, ReadsToTheEndAndClosesOnlyWhatItOwns) {
  ASSERT_EQ(::write(fds_[1], "abc", 3), 3);
  ::close(fds_[1]);
  fds_[1] = -1;
  {
    FdSource borrowed("pipe", fds_[0], FdSource::Ownership::kBorrows);
    char buffer[8];
    EXPECT_EQ(borrowed.Read(buffer).value(), 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(borrowed.Read(buffer).value(), 0u);
    EXPECT_TRUE(borrowed.Close().has_value());
    EXPECT_EQ(borrowed.Read(buffer).error().Error(), "read pipe: file already closed");
  }
  ASSERT_TRUE(Open(fds_[0]));
  { FdSource owner("pipe", fds_[0], FdSource::Ownership::kCloses); }
  EXPECT_FALSE(Open(fds_[0]));
  fds_[0] = -1;
}

TEST_F(FdSourceTest, AFailedReadNamesThePathAndTheReason) {
  // The write end cannot be read: EBADF.
  FdSource source("w", fds_[1], FdSource::Ownership::kBorrows);
  char buffer[4];
  EXPECT_EQ(source.Read(buffer).error().Error(), "read w: bad file descriptor");
}

// The test vectors of RFC 4648, and bytes past ASCII.
TEST(Base64Rule, Vectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe\xfd", "//79"},
      {std::string("\0\0", 2), "AAA="},
  };
  for (const auto& [bytes, encoded] : cases) EXPECT_EQ(Base64(bytes), encoded) << encoded;
}

// A deadline of "forever" must not wrap round to the past, where it would fire at once.
TEST(SteadyTime, SaturatingLaterStopsAtTheClocksEnd) {
  using Clock = std::chrono::steady_clock;
  using std::chrono::nanoseconds;
  const auto start = Clock::time_point(std::chrono::hours(1));
  const auto end = Clock::time_point::max();
  const std::tuple<Clock::time_point, nanoseconds, Clock::time_point> cases[] = {
      {start, std::chrono::seconds(5), start + std::chrono::seconds(5)},
      {start, nanoseconds::zero(), start},
      {start, -std::chrono::seconds(1), start - std::chrono::seconds(1)},
      {start, nanoseconds::max(), end},
      {start, end - start, end},
      {start, end - start + nanoseconds(1), end},
      {end - nanoseconds(1), nanoseconds(2), end},
  };
  for (const auto& [from, by, expected] : cases) {
    EXPECT_EQ(SaturatingLater(from, by), expected) << by.count();
  }
}

}  // namespace
}  // namespace clarid
