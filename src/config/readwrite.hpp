// The configuration record and the reading and writing of its file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <clarid/core/error_value.hpp>
#include "config/locations.hpp"
#include "utils/io.hpp"

namespace clarid::config {

struct Config {
  std::string Token{};  // "token" in the file
  std::string URL{};    // "url" in the file
  // "clientToken" in the file, the receiving side's token (`watch`); written only when set,
  // so a file without one keeps its form.
  std::string ClientToken{};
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

// Writes the record's token, URL and client token to `path`, creating missing folders (0700). The
// file is replaced atomically: a new file is created (0600, or the existing file's
// mode), synced and renamed over the old one, or over the file a symbolic link at
// `path` points to. On failure the old file is untouched and the system's error is
// returned.
Status WriteConfig(const std::string& path, const Config& record);

// What WriteConfig does with the record's bytes, for any small file of the program's own
// that must never be seen half written (the watcher's state).
Status WriteFileAtomically(const std::string& path, std::string_view bytes);

// The configuration file, read when a setting first needs it and then remembered: when
// the options or the environment give every value, the file is not looked for at all.
class LazyConfig {
 public:
  explicit LazyConfig(Io& io) : io_(io) {}
  const Result<Config>& Get() {
    if (!read_) read_.emplace(ReadConfig(io_));
    return *read_;
  }

 private:
  Io& io_;
  std::optional<Result<Config>> read_;
};

// The client token in force: `option` when not empty, else CLARID_CLIENT_TOKEN when set
// and not empty, else the file's "clientToken" (`file` may be a failed read); with the
// variable's name or the file's location as its source.
struct ClientTokenSetting {
  std::string token;
  std::string source;  // "" for the option
};
std::optional<ClientTokenSetting> FindClientToken(Io& io, const std::string& option,
                                                  const Result<Config>& file);

// Whether the file at `path` is kept from everyone but its owner (no group or other
// permission), as a file that holds a client token must be: that token reads every
// message of its user. Fails with the line that says how to mend it.
Status CheckOwnerOnly(const std::string& path);

// Keeps `client_token` as the "clientToken" member of the file in force among
// `locations` (as ReadConfig finds and checks it), its other members unchanged, with
// WriteConfig's atomic replacement; returns the path written. ReadConfig's error comes
// back unchanged and nothing is written (ErrNoneSet() when there is no file yet), as
// when CheckOwnerOnly refuses the file.
Result<std::string> SaveClientToken(const std::vector<std::string>& locations,
                                    const std::string& client_token);

}  // namespace clarid::config
