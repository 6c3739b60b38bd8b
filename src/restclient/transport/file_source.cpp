#include "restclient/transport/file_source.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <system_error>

namespace clarid::transport {
namespace {

std::string SystemError(const std::string& op, const std::string& path, int error) {
  return op + " " + path + ": " + std::generic_category().message(error);
}

class FileSource : public NamedByteSource {
 public:
  FileSource(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  // A destructor has no caller to tell: a close that fails here is dropped.
  ~FileSource() override { static_cast<void>(Close()); }

  std::string Name() const override { return path_; }
  bool IsFileFromDisk() const override { return true; }

  Result<std::size_t> Read(std::span<char> buffer) override {
    if (fd_ < 0) return Fail("read " + path_ + ": file already closed");
    while (true) {
      const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) return Fail(SystemError("read", path_, errno));
    }
  }

  Status Close() override {
    if (fd_ < 0) return {};
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return Fail(SystemError("close", path_, errno));
    return {};
  }

 private:
  std::string path_;
  int fd_;
};

}  // namespace

Result<std::shared_ptr<NamedByteSource>> OpenFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(SystemError("open", path, errno));
  return std::make_shared<FileSource>(path, fd);
}

}  // namespace clarid::transport
