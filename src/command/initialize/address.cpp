#include "command/initialize/address.hpp"

#include <string>

#include <clarid/model/version_info.hpp>
#include <clarid/restclient/clarid/factory.hpp>
#include "command/root_client.hpp"
#include "utils/exitwith.hpp"
#include "utils/loader.hpp"

namespace clarid::command {

namespace {

// The version request that proves a server of ours answers at the address.
Result<model::VersionInfo> checkServer(Io& io, const URL& address,
                                       const HttpClientMaker& new_http_client) {
  return SpinLoader<model::VersionInfo>(
      io, "Connecting",
      [&](const Report<model::VersionInfo>& success, const Report<ErrorValue>& failure) {
        const auto root = NewRootClient(io, address, new_http_client());
        auto answer = root->Version->GetVersion(nullptr);
        if (!answer) return failure.Send(answer.error());
        success.Send(answer->Payload ? *answer->Payload : model::VersionInfo{});
      });
}

}  // namespace

URL inputServerURL(Io& io, LineReader& lines, const HttpClientMaker& new_http_client) {
  while (true) {
    const std::string answer = inputString(io, lines, "Clarid URL: ");
    auto address = ParseURLReference(answer);
    if (!address) {
      erred(io, "Could not parse URL:", address.error());
      continue;
    }
    if (address->Scheme.empty()) {
      erred(io, "Add a scheme to the url (http:// or https://)");
      continue;
    }
    if (address->Host.empty()) {
      erred(io, "The host part of the url may not be empty");
      continue;
    }
    auto version = checkServer(io, *address, new_http_client);
    if (!version) {
      hr(io);
      continue;
    }
    PrintLine(io.out, "Clarid v" + version->Version + "@" + version->BuildDate);
    return *std::move(address);
  }
}

}  // namespace clarid::command
