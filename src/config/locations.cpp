#include "config/locations.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "utils/exitwith.hpp"

namespace clarid::config {

namespace {

// The short names of the system and the processor this program was built for.
constexpr std::string_view kOperatingSystem =
#if defined(__linux__)
    "linux";
#elif defined(__APPLE__)
    "darwin";
#elif defined(__FreeBSD__)
    "freebsd";
#else
    "unknown";
#endif

constexpr std::string_view kProcessor =
#if defined(__x86_64__)
    "amd64";
#elif defined(__aarch64__)
    "arm64";
#elif defined(__i386__)
    "386";
#elif defined(__arm__)
    "arm";
#elif defined(__riscv) && __riscv_xlen == 64
        "riscv64";
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        "ppc64le";
#elif defined(__powerpc64__)
        "ppc64";
#elif defined(__s390x__)
        "s390x";
#elif defined(__loongarch64)
        "loong64";
#elif defined(__mips64) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        "mips64le";
#elif defined(__mips64)
        "mips64";
#else
        "unknown";
#endif

bool isSetAndNotEmpty(const std::optional<std::string>& value) {
  return value.has_value() && !value->empty();
}

// Lexical cleaning of a slash-separated path: no doubled or trailing separators, no
// "." elements, ".." folded into its parent where there is one.
std::string cleanPath(std::string_view path) {
  const bool rooted = !path.empty() && path.front() == '/';
  std::vector<std::string_view> kept;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view element = path.substr(start, end - start);
    start = end + 1;
    if (element.empty() || element == ".") continue;
    if (element == "..") {
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!rooted) {
        kept.push_back(element);
      }
      continue;
    }
    kept.push_back(element);
  }
  std::string cleaned = rooted ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) cleaned += '/';
    cleaned += kept[i];
  }
  return cleaned.empty() ? "." : cleaned;
}

}  // namespace

const ErrorValue& ErrNoneSet() {
  static const ErrorValue none_set = MakeError("no config set, run 'clarid init'");
  return none_set;
}

std::string userDir(Io& io) {
  const std::optional<std::string> user = io.getenv("USER");
  const std::optional<std::string> home = io.getenv("HOME");
  if (!isSetAndNotEmpty(user) || !isSetAndNotEmpty(home)) {
    Exit1With(io, "user: Current not implemented on " + std::string(kOperatingSystem) + "/" +
                      std::string(kProcessor));
  }
  return *home;
}

std::vector<std::string> GetLocations(Io& io) {
  return {"./cli.json", cleanPath(userDir(io) + "/.clarid/cli.json"), "/etc/clarid/cli.json"};
}

Result<std::string> ExistingConfig(const std::vector<std::string>& locations) {
  struct stat status;
  for (const std::string& location : locations) {
    if (::stat(location.c_str(), &status) == 0) return location;
  }
  // Asked again rather than remembered: the answer is about the file system now.
  for (const std::string& location : locations) {
    if (::stat(location.c_str(), &status) != 0 && (errno == EACCES || errno == EPERM)) {
      return Fail("Permission denied " + location);
    }
  }
  return Fail(ErrNoneSet());
}

}  // namespace clarid::config
