// Hostile bodies found by fuzzing, decoded whole and a byte at a time: both must give the
// same record. The sanitizer builds also catch the parser writing past its own buffer,
// which a body of invalid UTF-8 followed by an escape once made it do.
#include <gtest/gtest.h>

#include <fstream>
#include <span>
#include <sstream>
#include <string>

#include <clarid/model/model.hpp>

namespace clarid::faults {
namespace {

class OneByteAtATime : public ByteSource {
 public:
  explicit OneByteAtATime(std::string bytes) : bytes_(std::move(bytes)) {}
  Result<std::size_t> Read(std::span<char> buffer) override {
    if (at_ == bytes_.size() || buffer.empty()) return 0;
    buffer[0] = bytes_[at_++];
    return 1;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

std::string seed(const std::string& name) {
  std::ifstream in(std::string(CLARID_FUZZ_CORPUS) + "/records/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(DecoderPieces, EscapeAfterInvalidUtf8DecodesAlikeWholeAndBytewise) {
  // The first byte picks the record for the fuzz target; this one is a VersionInfo.
  const std::string body = seed("escape_after_invalid_utf8").substr(1);
  ASSERT_GT(body.size(), 3000u);
  model::VersionInfo whole;
  model::VersionInfo bytewise;
  ASSERT_TRUE(model::DecodeJSON(body, whole));
  OneByteAtATime source(body);
  ASSERT_TRUE(model::DecodeJSON(source, bytewise));
  EXPECT_EQ(whole.Version, bytewise.Version);
  EXPECT_EQ(whole.Commit, bytewise.Commit);
  EXPECT_EQ(whole.BuildDate, bytewise.BuildDate);
  // Every invalid byte became U+FFFD.
  EXPECT_NE(whole.Version.find("\xef\xbf\xbd"), std::string::npos);
}

}  // namespace
}  // namespace clarid::faults
