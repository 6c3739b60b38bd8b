#include "command/initialize/wizard.hpp"

#include <string>

#include "command/initialize/location.hpp"
#include "command/initialize/prompt.hpp"
#include "command/initialize/token.hpp"
#include "config/locations.hpp"
#include "config/readwrite.hpp"
#include "restclient/clarid/factory.hpp"
#include "utils/exitwith.hpp"

namespace clarid::command {

namespace {

// The file in force is overwritten without a question; only when there is none does the
// user choose. A search that cannot look for lack of permission leaves nowhere to write.
std::string configPath(Io& io, LineReader& lines) {
  auto existing = config::ExistingConfig(config::GetLocations(io));
  if (existing) return *std::move(existing);
  if (!existing.error().Is(config::ErrNoneSet())) {
    Exit1With(io, "Something went wrong: ", existing.error());
  }
  return inputConfigLocation(io, lines);
}

}  // namespace

void runInitWizard(Io& io, const HttpClientMaker& newHttpClient) {
  LineReader lines(io.in);
  const URL address = inputServerURL(io, lines, newHttpClient);
  hr(io);
  const auto root = NewClient(address, newHttpClient());
  const std::string token = inputToken(io, lines, *root);
  hr(io);
  const config::Config record{.Token = token, .URL = address.String(), .FromLocation = ""};
  const std::string path = configPath(io, lines);
  if (auto written = config::WriteConfig(path, record); !written) {
    // A file that was not written is a failure of the run, not a success.
    Exit1With(io, "Something went wrong: ", written.error());
  }
  PrintLine(io.out, "Written config to:", path);
}

}  // namespace clarid::command
