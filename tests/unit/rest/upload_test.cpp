// The image upload: the stream checked before sending, the multipart body produced
// piece by piece, the file name escaping, and failures of the stream.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <clarid/restclient/clarid/factory.hpp>
#include <clarid/restclient/transport/file_source.hpp>
#include "memory_file.hpp"
#include "restclient/transport/internal/multipart_body.hpp"
#include "support/fake_http_client.hpp"
#include "support/transport_world.hpp"

namespace clarid::transport {
using namespace transport_internal;
}

namespace clarid {
namespace {

using ::testing::HasSubstr;
using testsupport::FakeHttpClient;
using testsupport::FakeResponse;
using testsupport::HeaderOf;
using testsupport::MemoryFile;
namespace application = client::application;
namespace fs = std::filesystem;

// A folder of its own per test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the six X in place with characters that make the name unique, so it needs a
    // string it can write to.
    std::string pattern = (fs::temp_directory_path() / "clarid-upload-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  // Creates missing folders first, so a name such as "icons/logo.png" works. The stream is a
  // temporary that closes at the end of its statement, so the bytes are written out before the
  // path is returned.
  fs::path Write(const std::string& name, const std::string& bytes) const {
    fs::create_directories((path_ / name).parent_path());
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    return path_ / name;
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

class UploadTest : public ::testing::Test {
 protected:
  // The fake client stands in for the network: it drains the request's body in pieces of up to
  // 4096 bytes into sent_ and answers with a fixed image record. Since the body is produced while
  // it is read, the multipart code runs inside this handler.
  void SetUp() override {
    fake_ = std::make_shared<FakeHttpClient>(
        [this](const http::Request& request) -> Result<std::unique_ptr<http::Response>> {
          sent_.clear();
          char buffer[4096];
          while (ByteSource* stream = testsupport::BodyStream(request)) {
            auto n = stream->Read(buffer);
            // A failed read becomes the result of the exchange, which is how an error of the
            // file's stream gets back to the caller of Upload.
            if (!n) return Fail(n.error());
            if (*n == 0) break;
            sent_.append(buffer, *n);
          }
          return std::unique_ptr<http::Response>(std::make_unique<FakeResponse>(
              200, "200 OK", std::vector<http::Header>{}, R"({"id":3,"image":"i.png"})"));
        });
    root_ =
        NewClient(ParseURLReference("http://h").value(), fake_, testsupport::TransportWorld(log_));
  }

  Result<application::UploadAppImageOK> Upload(std::shared_ptr<NamedByteSource> file) {
    auto params = application::NewUploadAppImageParams().WithFile(std::move(file)).WithID(1);
    return root_->Application->UploadAppImage(&params);
  }

  // "multipart/form-data; boundary=" is 30 characters long, so the rest of the header is the
  // boundary. It is random, so the tests take it from the last request, which must have been sent
  // before.
  std::string Boundary() const {
    return HeaderOf(fake_->Last(), "Content-Type").value().substr(30);
  }

  TempDir dir_;
  std::shared_ptr<FakeHttpClient> fake_;
  std::shared_ptr<client::ClaridREST> root_;
  std::ostringstream log_;
  std::string sent_;
};

TEST_F(UploadTest, FileFromDiskIsSentUnderItsLastNameAndClosed) {
  // The length of 11 is given because the bytes contain a zero, at which a plain C string would
  // end: four for the signature, three for \r\n\0 and four for "data".
  const auto path = dir_.Write("icons/logo.png", std::string("\x89PNG\r\n\0data", 11));
  auto file = transport::OpenFile(path.string()).value();
  auto result = Upload(file);
  ASSERT_TRUE(result) << result.error().Error();
  EXPECT_EQ(result->Payload->Image, "i.png");
  const std::string b = Boundary();
  EXPECT_EQ(sent_, "--" + b +
                       "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"logo.png\""
                       "\r\nContent-Type: application/octet-stream\r\n\r\n" +
                       std::string("\x89PNG\r\n\0data", 11) + "\r\n--" + b + "--\r\n");
  char buffer[4];
  EXPECT_FALSE(file->Read(buffer)) << "the upload closes the stream";
  EXPECT_EQ(log_.str(), "");
}

TEST_F(UploadTest, EmptyFileIsAnEmptyPart) {
  auto result = Upload(transport::OpenFile(dir_.Write("empty", "").string()).value());
  ASSERT_TRUE(result);
  // The blank line after the part's headers is followed directly by the line break that belongs to
  // the closing boundary, with no content between them.
  EXPECT_THAT(sent_, HasSubstr("application/octet-stream\r\n\r\n\r\n--" + Boundary() + "--\r\n"));
}

TEST_F(UploadTest, StreamsThatCannotBeSentFailBeforeSending) {
  // Opened while it exists and removed afterwards, so opening succeeds and the error comes from
  // the check made by path before sending.
  dir_.Write("gone", "x");
  auto gone = transport::OpenFile((dir_.Path() / "gone").string()).value();
  fs::remove(dir_.Path() / "gone");
  auto folder = transport::OpenFile(dir_.Path().string()).value();
  struct Case {
    std::shared_ptr<NamedByteSource> file;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {folder, "\"" + dir_.Path().string() + "\" is a directory, only files are supported"},
           {gone, "stat " + (dir_.Path() / "gone").string() + ": no such file or directory"},
           {nullptr, "file field \"file\" has no stream to send"}}) {
    auto result = Upload(c.file);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().Error(), c.error);
  }
  EXPECT_TRUE(fake_->Requests().empty());
  fake_->AllowUnusedStubs();
  // A stream that was refused stays the caller's, open.
  char buffer[4];
  // Reading a directory fails either way, so the text matters: "is a directory" comes from a
  // handle that is still open.
  auto read = folder->Read(buffer);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().Error(), "read " + dir_.Path().string() + ": is a directory");
}

// The error passes unchanged through the multipart body and the exchange to the caller, is logged
// as one line, and the stream is closed despite the failure.
TEST_F(UploadTest, ReadFailureFailsTheExchangeAndIsLogged) {
  class Broken : public MemoryFile {
   public:
    Broken() : MemoryFile("broken.png", "") {}
    Result<std::size_t> Read(std::span<char>) override {
      return Fail("read broken.png: I/O error");
    }
  };
  auto file = std::make_shared<Broken>();
  auto result = Upload(file);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().Error(), "read broken.png: I/O error");
  EXPECT_EQ(log_.str(), "read broken.png: I/O error\n");
  EXPECT_TRUE(file->closed);
}

TEST(MultipartBodyTest, PullsTheStreamAtTheReadersPace) {
  class Counting : public MemoryFile {
   public:
    using MemoryFile::MemoryFile;
    Result<std::size_t> Read(std::span<char> buffer) override {
      ++reads;
      largest = std::max(largest, buffer.size());
      return MemoryFile::Read(buffer);
    }
    int reads = 0;
    std::size_t largest = 0;
  };
  auto file = std::make_shared<Counting>("big.bin", std::string(1 << 20, 'x'));
  std::string log;
  transport::MultipartBody body("b", {}, {{"file", {file}}},
                                [&log](std::string_view line) { log += line; });
  char buffer[1000];
  std::size_t total = 0;
  ASSERT_TRUE(body.Read(buffer));  // the part header only
  EXPECT_EQ(file->reads, 0);
  while (true) {
    auto n = body.Read(buffer);
    ASSERT_TRUE(n);
    if (*n == 0) break;
    total += *n;
  }
  // The file's 1048576 bytes plus the 9 of the closing boundary make 1048585. The header is not in
  // the sum, because the first read above took it and was not added.
  EXPECT_EQ(total, (1u << 20) + std::string("\r\n--b--\r\n").size());
  // At most 1000 bytes fit into one read, so a file of 1048576 bytes takes at least 1049 of them;
  // a body that loaded the file at once would need far fewer.
  EXPECT_GT(file->reads, 1000);
  EXPECT_LE(file->largest, sizeof buffer);
  EXPECT_TRUE(file->closed);
}

TEST(MultipartBodyTest, FileNamesAndBoundaries) {
  struct Case {
    std::string stream_name;
    std::string file_name;
  };
  // The last part of the path is kept and trailing slashes are dropped; an empty name gives "."
  // and slashes alone give "/". Quotes and backslashes are escaped, and line breaks become %0D%0A,
  // so that a name cannot begin a header line of its own.
  for (const Case& c :
       std::vector<Case>{{"/tmp/icons/logo.png", "logo.png"},
                         {"logo.png", "logo.png"},
                         {"icons/", "icons"},
                         {"", "."},
                         {"///", "/"},
                         {R"(a"b\c.png)", R"(a\"b\\c.png)"},
                         {"x\r\nContent-Type: evil", "x%0D%0AContent-Type: evil"}}) {
    EXPECT_EQ(transport::MultipartFileName(c.stream_name), c.file_name) << c.stream_name;
  }
  const std::string one = transport::RandomBoundary();
  EXPECT_EQ(one.size(), 60u);
  EXPECT_EQ(one.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(one, transport::RandomBoundary());
}

}  // namespace
}  // namespace clarid
