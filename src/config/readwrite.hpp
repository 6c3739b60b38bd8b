// The configuration record and the reading and writing of its file.
#pragma once

#include <string>
#include <vector>

#include <clarid/core/error_value.hpp>
#include "config/locations.hpp"

namespace clarid::config {

struct Config {
  std::string Token{};  // "token" in the file
  std::string URL{};    // "url" in the file
  // The location the record was read from, as listed; never part of the file.
  std::string FromLocation{};
};

// The record of the first existing location. ExistingConfig's error comes back
// unchanged (so ErrNoneSet() stays recognisable); a file that CheckFileInForce refuses
// for `reader` (the effective user unless given) gives its RefusedConfigError, and the
// search does not go on; an open failure reads "open PATH: ..."; every decoding failure
// "Error while decoding " + its cause.
Result<Config> ReadConfig(const std::vector<std::string>& locations);
Result<Config> ReadConfig(const std::vector<std::string>& locations, uid_t reader);

// ReadConfig on GetLocations(io); without a home folder, GetLocations' error.
Result<Config> ReadConfig(Io& io);

// Writes the record's token and URL to `path`, creating missing folders (0700). The
// file is replaced atomically: a new file is created (0600, or the existing file's
// mode), synced and renamed over the old one, or over the file a symbolic link at
// `path` points to. On failure the old file is untouched and the system's error is
// returned.
Status WriteConfig(const std::string& path, const Config& record);

}  // namespace clarid::config
