#include "core/internal/fd_source.hpp"

#include <unistd.h>

#include <cerrno>

#include "core/internal/system_error.hpp"

namespace clarid::core_internal {

Result<std::size_t> FdSource::Read(std::span<char> buffer) {
  if (fd_ < 0) return Fail("read " + path_ + ": file already closed");
  while (true) {
    const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return Fail(SystemErrorText("read", path_, errno));
  }
}

Status FdSource::Close() {
  if (fd_ < 0) return {};
  const int fd = fd_;
  // Cleared before the close, so that even a failed close is not repeated by the destructor.
  fd_ = -1;
  if (ownership_ == Ownership::kBorrows) return {};
  if (::close(fd) != 0) return Fail(SystemErrorText("close", path_, errno));
  return {};
}

}  // namespace clarid::core_internal
