#include "config/readwrite.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <span>
#include <string_view>
#include <system_error>

#include "config/environment.hpp"
#include "config/file_form.hpp"
#include "core/internal/fd_source.hpp"
#include "core/internal/system_error.hpp"

namespace clarid {
using namespace core_internal;
}

namespace clarid::config {

namespace {

// "open ./cli.json: permission denied": the operation, the path and the system's text.
ErrorValue systemError(std::string_view operation, const std::string& path, int number) {
  return MakeError(SystemErrorText(operation, path, number));
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Close(); }

  int get() const { return fd_; }
  // The result of close(2), for the callers that must know whether data reached the file.
  int Close() {
    const int result = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// The folder part of a path, with its final separator ("" for a bare name).
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Errors are left to the file creation that follows, which reports them in its words.
void createMissingFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), 0700);
  }
}

// Follows symbolic links at `path` to the entry that a write must replace, which may
// not exist yet.
Result<std::string> linkTarget(const std::string& path) {
  constexpr int kMaxLinks = 40;  // as the kernel's own limit for one lookup
  std::string current = path;
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    struct stat status;
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
    std::string link(PATH_MAX, '\0');
    const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
    if (length < 0) return Fail(systemError("readlink", path, errno));
    link.resize(static_cast<std::size_t>(length));
    current = link.front() == '/' ? link : folderOf(current) + link;
  }
  return Fail(systemError("open", path, ELOOP));
}

// A new hidden file beside the target (rename works only within one file system);
// removed again unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target)
      : path_(folderOf(target) + "." + target.substr(folderOf(target).size()) + ".XXXXXX"),
        fd_(::mkostemp(path_.data(), O_CLOEXEC)) {}
  ~TemporaryFile() {
    fd_.Close();
    if (!renamed_ && fd_created_) ::unlink(path_.c_str());
  }

  bool created() const { return fd_created_; }
  Descriptor& fd() { return fd_; }
  const std::string& path() const { return path_; }
  void markRenamed() { renamed_ = true; }

 private:
  std::string path_;
  Descriptor fd_;
  bool fd_created_ = fd_.get() >= 0;
  bool renamed_ = false;
};

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The rename is durable only once the folder itself is on disk; a failure here cannot
// be undone any more, so it is not reported.
void syncFolder(const std::string& target) {
  const std::string folder = folderOf(target);
  Descriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

Status replaceFile(const std::string& target, const std::string& shown, std::string_view bytes) {
  struct stat existing;
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return Fail(systemError("open", shown, EISDIR));

  TemporaryFile temporary(target);
  if (!temporary.created()) return Fail(systemError("open", shown, errno));
  const int fd = temporary.fd().get();
  if (exists) {
    // The replacement takes over the old file's owner (where we may) and its mode.
    if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(fd, existing.st_uid, existing.st_gid);
    }
    if (::fchmod(fd, existing.st_mode & 07777) != 0) {
      return Fail(systemError("chmod", shown, errno));
    }
  }
  if (!writeAll(fd, bytes)) return Fail(systemError("write", shown, errno));
  if (::fsync(fd) != 0) return Fail(systemError("sync", shown, errno));
  if (temporary.fd().Close() != 0) return Fail(systemError("close", shown, errno));
  if (::rename(temporary.path().c_str(), target.c_str()) != 0) {
    return Fail(systemError("rename", shown, errno));
  }
  temporary.markRenamed();
  syncFolder(target);
  return {};
}

}  // namespace

Result<Config> ReadConfig(const std::vector<std::string>& locations, uid_t reader) {
  // Looked at by the search before the open, so that no device is opened, and again on
  // what was opened, which may have been swapped in between. Opening never blocks: a
  // named pipe has no writer to wait for.
  struct stat status;
  Result<std::string> found = ExistingConfig(locations, &status);
  if (!found) return Fail(found.error());
  const std::string& path = *found;
  if (Status usable = CheckFileInForce(path, status, reader); !usable) return Fail(usable.error());
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return Fail(systemError("open", path, errno));
  if (::fstat(file.get(), &status) != 0) return Fail(systemError("stat", path, errno));
  if (Status usable = CheckFileInForce(path, status, reader); !usable) return Fail(usable.error());

  Config record{.Token = "", .URL = "", .ClientToken = "", .FromLocation = path};
  // A failed read tells which file it was; the descriptor stays file's to close.
  FdSource source(path, file.get(), FdSource::Ownership::kBorrows);
  if (Status decoded = DecodeFileForm(source, record); !decoded) {
    return Fail("Error while decoding " + decoded.error().Error());
  }
  return record;
}

Result<Config> ReadConfig(const std::vector<std::string>& locations) {
  return ReadConfig(locations, ::geteuid());
}

Result<Config> ReadConfig(Io& io) {
  Result<std::vector<std::string>> locations = GetLocations(io);
  if (!locations) return Fail(locations.error());
  return ReadConfig(*locations);
}

Status WriteFileAtomically(const std::string& path, std::string_view bytes) {
  createMissingFolders(path);
  Result<std::string> target = linkTarget(path);
  if (!target) return Fail(target.error());
  return replaceFile(*target, path, bytes);
}

Status WriteConfig(const std::string& path, const Config& record) {
  return WriteFileAtomically(path, EncodeFileForm(record));
}

std::optional<ClientTokenSetting> FindClientToken(Io& io, const std::string& option,
                                                  const Result<Config>& file) {
  if (!option.empty()) return ClientTokenSetting{.token = option, .source = ""};
  if (auto from_environment = FromEnvironment(io, kClientTokenVariable)) {
    return ClientTokenSetting{.token = *from_environment,
                              .source = std::string(kClientTokenVariable)};
  }
  if (file && !file->ClientToken.empty()) {
    return ClientTokenSetting{.token = file->ClientToken, .source = file->FromLocation};
  }
  return std::nullopt;
}

Status CheckOwnerOnly(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return Fail(systemError("stat", path, errno));
  // Its mode is kept by every rewrite, so a file others may read is refused rather than
  // made private behind the back of those who share it.
  if ((status.st_mode & 077) != 0) {
    return Fail(path + " may be read by others than its owner (chmod 600 " + path + ")");
  }
  return {};
}

Result<std::string> SaveClientToken(const std::vector<std::string>& locations,
                                    const std::string& client_token) {
  Result<Config> record = ReadConfig(locations);
  if (!record) return Fail(record.error());
  if (Status private_file = CheckOwnerOnly(record->FromLocation); !private_file) {
    return Fail(private_file.error());
  }
  record->ClientToken = client_token;
  if (Status written = WriteConfig(record->FromLocation, *record); !written) {
    return Fail(written.error());
  }
  return record->FromLocation;
}

}  // namespace clarid::config
