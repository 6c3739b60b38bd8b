#include "command/client.hpp"

#include <memory>
#include <string>
#include <vector>

#include <clarid/restclient/client/client/client_client.hpp>
#include "command/api/table.hpp"
#include "command/api/verb.hpp"
#include "config/readwrite.hpp"
#include "utils/exitwith.hpp"
#include "utils/masked_token.hpp"

namespace clarid::command {

namespace {

using Entries = std::vector<cmdline::BoundOption<ClientOptions>>;
using Clients = std::vector<std::shared_ptr<model::Client>>;

void show(api::Session& session, const ClientOptions& options, const Clients& clients,
          bool tokens_shown, bool as_list) {
  Clients printed;
  for (const auto& client : clients) {
    if (!client) continue;
    auto copy = std::make_shared<model::Client>(*client);  // the caller's record stays whole
    if (!tokens_shown) copy->Token = MaskedToken(copy->Token);
    printed.push_back(std::move(copy));
  }
  if (options.json) {
    if (as_list) return session.PrintJSON(model::RefList<model::Client>(std::move(printed)));
    return session.PrintJSON(printed.empty() ? model::Client{} : *printed.front());
  }
  api::Table table({"ID", "NAME", "TOKEN"});
  for (const auto& client : printed) {
    table.Add({std::to_string(client->ID), client->Name, client->Token});
  }
  session.Print(table);
}

void clientList(Io& io, const ClientOptions& options) {
  const std::string what = api::What("client list", options.words);
  api::ExpectWords(io, what, options.words, 0, "");
  api::Session session(io, options, what);
  auto clients = session.Check(session.Api().Client->GetClients(nullptr, session.Auth()));
  show(session, options, clients.Payload.value_or(Clients{}), options.show_tokens, true);
}

// The token is shown in full, as making it is the point; with --save it is kept in the
// configuration file in force instead (where `watch` takes it from) and shown masked.
void clientCreate(Io& io, const ClientOptions& options) {
  const std::string what = api::What("client create", options.words);
  api::ExpectWords(io, what, options.words, 1, "NAME");
  std::vector<std::string> locations;
  if (options.save) {
    // Checked before the client is made, so that a refusal leaves nothing behind.
    auto found = config::GetLocations(io);
    if (!found) api::ExitWithLine(io, what, found.error().Error());
    auto in_force = config::ReadConfig(*found);
    if (!in_force) {
      api::ExitWithLine(io, what,
                        "--save keeps the token in the configuration file: " +
                            in_force.error().Error() + " (or leave out --save)");
    }
    if (Status private_file = config::CheckOwnerOnly(in_force->FromLocation); !private_file) {
      api::ExitWithLine(io, what,
                        "--save keeps the token in the configuration file: " +
                            private_file.error().Error() + " (or leave out --save)");
    }
    locations = std::move(*found);
  }
  api::Session session(io, options, what);
  auto body = std::make_shared<model::Client>();
  body->Name = options.words[0];
  auto params = client::client::NewCreateClientParams();
  params.WithBody(body);
  auto created = session.Check(session.Api().Client->CreateClient(&params, session.Auth()));
  const std::shared_ptr<model::Client>& made = created.Payload;
  if (!options.save) return show(session, options, {made}, true, false);

  auto saved = config::SaveClientToken(locations, made->Token);
  if (!saved) {
    // The client exists on the server now: its token must not be lost with the line.
    show(session, options, {made}, true, false);
    api::ExitWithLine(io, what, "the token could not be kept: " + saved.error().Error());
  }
  show(session, options, {made}, false, false);
  if (!options.json) PrintLine(io.out, "client token kept in " + *saved);
}

void clientUpdate(Io& io, const ClientOptions& options) {
  const std::string what = api::What("client update", options.words);
  api::ExpectWords(io, what, options.words, 1, "ID");
  const std::int64_t id = api::IdOf(io, what, options.words, 0);
  if (options.name.empty()) api::ExitWithLine(io, what, "give the new name with --name");
  api::Session session(io, options, what);
  auto body = std::make_shared<model::Client>();
  body->Name = options.name;
  auto params = client::client::NewUpdateClientParams();
  params.WithID(id).WithBody(body);
  auto updated = session.Check(session.Api().Client->UpdateClient(&params, session.Auth()));
  show(session, options, {updated.Payload}, options.show_tokens, false);
}

void clientDelete(Io& io, const ClientOptions& options) {
  api::DeleteOne(io, options, "client", [](api::Session& session, std::int64_t id) {
    auto params = client::client::NewDeleteClientParams();
    params.WithID(id);
    return session.Api().Client->DeleteClient(&params, session.Auth());
  });
}

std::vector<cmdline::Command> verbs() {
  return {
      api::Verb<clientList>("list", "Lists the clients", "",
                            [] {
                              return Entries{api::JSONOption<ClientOptions>(),
                                             api::ShowTokensOption<ClientOptions>()};
                            }),
      api::Verb<clientCreate>(
          "create", "Creates a client and shows its token", "NAME",
          [] {
            return Entries{cmdline::SwitchOption(
                               "save", "", "Keep the token in the configuration file, for watch",
                               &ClientOptions::save),
                           api::JSONOption<ClientOptions>()};
          }),
      api::Verb<clientUpdate>("update", "Renames a client", "ID",
                              [] {
                                return Entries{cmdline::TextOption("name", "", "The new name",
                                                                   &ClientOptions::name),
                                               api::JSONOption<ClientOptions>(),
                                               api::ShowTokensOption<ClientOptions>()};
                              }),
      api::Verb<clientDelete>("delete", "Deletes a client", "ID", [] { return Entries{}; }),
  };
}

}  // namespace

cmdline::Command ClientNoun() {
  return api::Noun(
      "client", "Lists, creates, renames and deletes clients (the receivers of messages)", verbs);
}

}  // namespace clarid::command
