#include "command/server.hpp"

#include <clarid/restclient/client/version/version_client.hpp>
#include "command/api/verb.hpp"
#include "utils/exitwith.hpp"

namespace clarid::command {

namespace {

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

}  // namespace

cmdline::Command ServerNoun() {
  cmdline::Command noun{
      .name = "server",
      .aliases = {},
      .usage = "Shows what the server says of itself",
      .args_usage = "",
      .description = "",
      .options = {},
      .action = {},
  };
  static const cmdline::OptionTable<ServerCommandOptions> version_options{
      api::JSONOption<ServerCommandOptions>(),
      cmdline::TextOption<ServerCommandOptions>(
          "url", "", "Override the Clarid URL (or CLARID_URL)", &ServerCommandOptions::url),
  };
  noun.verbs = {cmdline::WithOptions<ServerCommandOptions>(
      cmdline::Command{
          .name = "version",
          .aliases = {},
          .usage = "Shows the server's version",
          .args_usage = "",
          .description = "",
          .options = {},
          .action = {},
      },
      version_options, serverVersion)};
  return noun;
}

}  // namespace clarid::command
