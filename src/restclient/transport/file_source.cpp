#include <clarid/restclient/transport/file_source.hpp>

#include <fcntl.h>

#include <cerrno>

#include "core/internal/fd_source.hpp"
#include "core/internal/system_error.hpp"

namespace clarid {
using namespace core_internal;
}

namespace clarid::transport {

Result<std::shared_ptr<NamedByteSource>> OpenFile(const std::string& path) {
  // O_CLOEXEC keeps the descriptor out of programs started by exec.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(SystemErrorText("open", path, errno));
  return std::make_shared<FdSource>(path, fd, FdSource::Ownership::kCloses);
}

}  // namespace clarid::transport
