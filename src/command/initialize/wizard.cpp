#include "command/initialize/wizard.hpp"

#include <string>
#include <vector>

#include <clarid/restclient/clarid/factory.hpp>
#include "command/initialize/location.hpp"
#include "command/initialize/prompt.hpp"
#include "command/initialize/token.hpp"
#include "command/root_client.hpp"
#include "config/locations.hpp"
#include "config/readwrite.hpp"
#include "utils/exitwith.hpp"

namespace clarid::command {

namespace {

// The file in force is overwritten without a question; only when there is none does the
// user choose. A search that cannot look for lack of permission leaves nowhere to write,
// and a file that someone else controls is not written to either.
std::string configPath(Io& io, LineReader& lines, const std::vector<std::string>& locations) {
  auto existing = config::UsableExistingConfig(locations);
  if (existing) return *std::move(existing);
  if (!existing.error().Is(config::ErrNoneSet())) {
    Exit1With(io, "Something went wrong: ", existing.error());
  }
  return inputConfigLocation(io, lines, locations);
}

// What would make the last step fail is found before anything is asked.
std::vector<std::string> checkedLocations(Io& io) {
  auto locations = config::GetLocations(io);
  if (!locations) Exit1With(io, locations.error());
  auto existing = config::UsableExistingConfig(*locations);
  if (!existing && !existing.error().Is(config::ErrNoneSet())) {
    Exit1With(io, "Something went wrong: ", existing.error());
  }
  return *std::move(locations);
}

}  // namespace

void runInitWizard(Io& io, const HttpClientMaker& new_http_client) {
  const std::vector<std::string> locations = checkedLocations(io);
  LineReader lines(io.in);
  const URL address = inputServerURL(io, lines, new_http_client);
  hr(io);
  const auto root = NewRootClient(io, address, new_http_client());
  const std::string token = inputToken(io, lines, *root);
  hr(io);
  config::Config record{
      .Token = token, .URL = address.String(), .ClientToken = "", .FromLocation = ""};
  const std::string path = configPath(io, lines, locations);
  // The receiving side's token is not the wizard's to drop.
  if (auto kept = config::ReadConfig({path}); kept) record.ClientToken = kept->ClientToken;
  if (auto written = config::WriteConfig(path, record); !written) {
    // A file that was not written is a failure of the run, not a success.
    Exit1With(io, "Something went wrong: ", written.error());
  }
  PrintLine(io.out, "Written config to:", path);
}

}  // namespace clarid::command
