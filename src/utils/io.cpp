#include "utils/io.hpp"

#include <pwd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "core/internal/system_error.hpp"

extern char** environ;

namespace clarid {

UserEntry LookUpEffectiveUser() {
  UserEntry entry;
  const uid_t uid = ::geteuid();
  entry.uid = uid;
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  passwd record{};
  passwd* found = nullptr;
  int error = 0;
  // The size the system suggests may be too small for a long entry.
  while ((error = ::getpwuid_r(uid, &record, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (found != nullptr) {
    entry.home = record.pw_dir != nullptr ? record.pw_dir : "";
    return entry;
  }
  // These say "no such entry" on one system or another.
  if (error != 0 && error != ENOENT && error != ESRCH && error != EBADF && error != EPERM) {
    entry.failure = core_internal::SystemReason(error);
  }
  return entry;
}

void SleepFor(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

std::vector<std::string> ProcessEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    entries.emplace_back(*entry);
  }
  return entries;
}

std::optional<std::size_t> StandardOutputWidth() {
  if (::isatty(STDOUT_FILENO) != 1) return std::nullopt;
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;  // a terminal that does not tell: the classic width
}

}  // namespace clarid
