/*
 * Finds the configuration file and decides whether it may be used. GetLocations lists the
 * candidates, ExistingConfig takes the first one that stat can read, and CheckFileInForce judges
 * that status. A refused file ends the search with its error; later locations are not tried in its
 * place.
 */
#include "config/locations.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "core/internal/path.hpp"

namespace clarid {
using namespace core_internal;
}

namespace clarid::config {

namespace {

bool isSetAndNotEmpty(const std::optional<std::string>& value) {
  return value.has_value() && !value->empty();
}

}  // namespace

const ErrorValue& ErrNoneSet() {
  static const ErrorValue none_set = MakeError("no config set, run 'clarid init'");
  return none_set;
}

Result<std::string> userDir(Io& io) {
  const std::optional<std::string> home = io.getenv("HOME");
  if (isSetAndNotEmpty(home)) return *home;
  // cron, systemd units, containers and CI runners often leave the environment bare.
  const UserEntry entry = io.user_entry();
  if (entry.home && !entry.home->empty()) return *entry.home;
  const std::string user = "user " + std::to_string(entry.uid);
  // Names both sources that failed: an empty HOME and uid 12345 without an entry give "HOME is
  // empty and user 12345 has no entry in the password database". A lookup that failed is told
  // apart from an entry that is absent or has an empty home.
  std::string missing = home ? "HOME is empty and " : "HOME is not set and ";
  if (!entry.failure.empty()) {
    missing +=
        "the password database cannot tell the home folder of " + user + ": " + entry.failure;
  } else if (entry.home) {
    missing += user + " has no home folder in the password database";
  } else {
    missing += user + " has no entry in the password database";
  }
  return Fail("cannot find the home folder: " + missing);
}

Result<std::vector<std::string>> GetLocations(Io& io) {
  Result<std::string> home = userDir(io);
  if (!home) return Fail(home.error());
  return std::vector<std::string>{"./cli.json", CleanPath(*home + "/.clarid/cli.json"),
                                  "/etc/clarid/cli.json"};
}

Result<std::string> ExistingConfig(const std::vector<std::string>& locations,
                                   struct stat* found_status) {
  struct stat status;
  const std::string* denied = nullptr;  // the first location we may not examine
  for (const std::string& location : locations) {
    if (::stat(location.c_str(), &status) == 0) {
      if (found_status != nullptr) *found_status = status;
      return location;
    }
    // A denial does not end the search, since a readable location further on still wins. It is
    // reported only when none is found, so that a file out of reach is not taken for no
    // configuration at all.
    if (denied == nullptr && (errno == EACCES || errno == EPERM)) denied = &location;
  }
  if (denied != nullptr) return Fail("Permission denied " + *denied);
  return Fail(ErrNoneSet());
}

Status CheckFileInForce(const std::string& location, const struct stat& status, uid_t reader) {
  if (!S_ISREG(status.st_mode)) {
    return Fail(MakeTypedError<RefusedConfigError>(location + " is not a regular file"));
  }
  // As ssh does for its own files: another user's file could send our token anywhere.
  if (reader != 0 && status.st_uid != reader && status.st_uid != 0) {
    return Fail(MakeTypedError<RefusedConfigError>(
        "refusing " + location + ": it belongs to user " + std::to_string(status.st_uid)));
  }
  // Only the write bit for others counts: mode 0664 passes, 0666 is refused. This holds for root
  // too, whom the owner check above lets through.
  if ((status.st_mode & S_IWOTH) != 0) {
    return Fail(
        MakeTypedError<RefusedConfigError>("refusing " + location + ": it is writable by others"));
  }
  return {};
}

Result<std::string> UsableExistingConfig(const std::vector<std::string>& locations) {
  struct stat status;
  Result<std::string> found = ExistingConfig(locations, &status);
  if (!found) return found;
  // The status is the one that found the file, filled in only on success, hence the check of
  // `found` first.
  if (Status usable = CheckFileInForce(*found, status, ::geteuid()); !usable) {
    return Fail(usable.error());
  }
  return found;
}

}  // namespace clarid::config
