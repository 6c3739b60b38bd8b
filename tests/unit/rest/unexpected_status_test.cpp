// The unexpected-status error tells what the server said: its reason phrase and the first
// line of its body, on one line, from a bounded read.
#include <clarid/restclient/client/unexpected_status.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>

namespace clarid::client {
namespace {

// Only the status line goes into the snapshot; the body line is passed beside it, already split
// off, so no stream is needed to check the wording.
std::string TextFor(const std::string& status_text, const std::string& body_line) {
  auto snapshot = std::make_shared<const transport::ResponseSnapshot>(
      transport::ResponseSnapshot{404, status_text, {}});
  return UnexpectedStatusError("unknown error", snapshot, 404, body_line).Error();
}

TEST(UnexpectedStatusErrorTest, ShowsTheReasonAndTheBodysFirstLine) {
  const std::string kPrefix = "unknown error (status 404): ";
  // One é takes two bytes in UTF-8, so this is 250 characters in 500 bytes. The limit counts 200
  // characters, so the last case expects the first 400 bytes and then the dots; a cut by bytes
  // would keep only 100 characters.
  std::string accents;
  for (int i = 0; i < 250; ++i) accents += "\xC3\xA9";
  const struct {
    std::string name, status_text, body_line, said;
  } cases[] = {
      {"both", "404 Not Found", "404 page not found", "Not Found: 404 page not found"},
      {"carriage return before the line feed", "404 Not Found", "gone\r", "Not Found: gone"},
      {"no reason phrase", "404", "gone", "gone"},
      {"no body", "404 Not Found", "", "Not Found"},
      {"nothing said", "404", "", "no reason phrase and an empty body"},
      {"control characters", "404 Not Found", "\x1b[31mred\tand\x7f",
       "Not Found: \\x1b[31mred\\tand\\x7f"},
      {"long line", "404 Not Found", std::string(300, 'x'),
       "Not Found: " + std::string(200, 'x') + "..."},
      {"exactly the limit", "404 Not Found", std::string(200, 'x'),
       "Not Found: " + std::string(200, 'x')},
      {"characters, not bytes", "404 Not Found", accents,
       "Not Found: " + accents.substr(0, 400) + "..."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextFor(c.status_text, c.body_line), kPrefix + c.said) << c.name;
  }
}

// Hands out its bytes in small pieces and counts how many were taken.
class MeteredSource : public ByteSource {
 public:
  explicit MeteredSource(std::string bytes) : bytes_(std::move(bytes)) {}
  Result<std::size_t> Read(std::span<char> buffer) override {
    // The smallest of three bounds wins: the caller's room, what is left, and 100 bytes. With
    // nothing left n is 0, which tells the reader that the stream has ended; taken stops at the
    // size, so the subtraction cannot wrap.
    const std::size_t n = std::min({buffer.size(), bytes_.size() - taken, std::size_t{100}});
    bytes_.copy(buffer.data(), n, taken);
    taken += n;
    return n;
  }
  std::size_t taken = 0;

 private:
  std::string bytes_;
};

// What is read stops at the line's end, or once one character more than those shown has
// come: a long or slow rest is never waited for (pieces of 100 bytes here).
TEST(UnexpectedStatusErrorTest, ReadsOnlyWhatTheFirstLineShows) {
  const std::string wide(1000, 'a');
  std::string accented;
  for (int i = 0; i < 1000; ++i) accented += "\xC3\xA9";
  const struct {
    std::string name, body, line;
    std::size_t most_taken;
  } cases[] = {
      {"first line of many", "one\ntwo\n" + std::string(10000, 'z'), "one", 100},
      {"empty body", "", "", 0},
      {"no line feed", "only", "only", 4},
      {"a line longer than shown", std::string(1 << 20, 'a'), wide.substr(0, 300), 300},
      {"two bytes a character", accented, accented.substr(0, 500), 500},
  };
  for (const auto& c : cases) {
    MeteredSource body(c.body);
    EXPECT_EQ(ReadFirstLine(body), c.line) << c.name;
    EXPECT_LE(body.taken, c.most_taken) << c.name;
  }
}

}  // namespace
}  // namespace clarid::client
