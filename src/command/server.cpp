#include "command/server.hpp"

#include <clarid/restclient/client/version/version_client.hpp>
#include "command/api/verb.hpp"
#include "utils/exitwith.hpp"

namespace clarid::command {

namespace {

using Entries = std::vector<cmdline::BoundOption<ServerCommandOptions>>;

// Asked without credentials: the version is the one call a server answers to anyone.
void serverVersion(Io& io, const ServerCommandOptions& options) {
  const std::string what = api::What("server version", options.words);
  api::ExpectWords(io, what, options.words, 0, "");
  api::Session session(io, options, what, api::Credentials::kNone);
  auto version = session.Check(session.Api().Version->GetVersion(nullptr));
  const model::VersionInfo info = version.Payload ? *version.Payload : model::VersionInfo{};
  if (options.json) return session.PrintJSON(info);
  // Laid out as `clarid version` lays out the program's.
  PrintLine(io.out, "Version:   " + info.Version);
  PrintLine(io.out, "Commit:    " + info.Commit);
  PrintLine(io.out, "BuildDate: " + info.BuildDate);
}

std::vector<cmdline::Command> verbs() {
  return {api::Verb<serverVersion, api::Credentials::kNone>(
      "version", "Shows the server's version", "",
      [] { return Entries{api::JSONOption<ServerCommandOptions>()}; })};
}

}  // namespace

cmdline::Command ServerNoun() {
  return api::Noun("server", "Shows what the server says of itself", verbs);
}

}  // namespace clarid::command
