// Where the configuration file may live and which of those places is in force.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include <clarid/core/error_value.hpp>
#include "utils/io.hpp"

namespace clarid::config {

// No candidate location exists. Callers compare against this very value with Is().
// Its text is "no config set, run 'clarid init'".
const ErrorValue& ErrNoneSet();

// The home folder of the user running the program: HOME when it is set and not empty,
// else the effective user's home in the password database. When neither gives one, the
// error says what is missing ("cannot find the home folder: HOME is not set and user
// 12345 has no entry in the password database").
Result<std::string> userDir(Io& io);

// The candidate locations in search order, which is also the numbering of the set-up
// menu: "./cli.json", the home folder's ".clarid/cli.json", "/etc/clarid/cli.json".
// Without a home folder there is no list, and userDir's error comes back.
Result<std::vector<std::string>> GetLocations(Io& io);

// The first location whose status (following links) can be read, whatever kind of
// entry it is, and that status in `found_status` when given. When none can:
// "Permission denied " + the first location that failed for lack of access, else
// ErrNoneSet(). Each location is looked at once.
Result<std::string> ExistingConfig(const std::vector<std::string>& locations,
                                   struct stat* found_status = nullptr);

// A found file that is not used: not a regular file ("./cli.json is not a regular
// file"), or one that someone else controls ("refusing ./cli.json: it belongs to user
// 1001", "refusing ./cli.json: it is writable by others"). Recognised with As<>().
class RefusedConfigError : public TextError {
 public:
  using TextError::TextError;
};

// A found file is used only when it is a regular file that no one else may change: not
// writable by others and, unless `reader` is root, owned by `reader` or by root. Else a
// RefusedConfigError that names `location`; `status` is the file's, links followed.
Status CheckFileInForce(const std::string& location, const struct stat& status, uid_t reader);

// ExistingConfig, and CheckFileInForce on the file it found for the effective user.
Result<std::string> UsableExistingConfig(const std::vector<std::string>& locations);

}  // namespace clarid::config
