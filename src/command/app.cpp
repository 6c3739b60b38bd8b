#include "command/app.hpp"

#include <memory>

#include <clarid/restclient/client/application/application_client.hpp>
#include <clarid/restclient/transport/file_source.hpp>
#include "command/api/table.hpp"
#include "command/api/verb.hpp"
#include "utils/exitwith.hpp"
#include "utils/masked_token.hpp"

namespace clarid::command {

namespace {

namespace application = client::application;
using Entries = std::vector<cmdline::BoundOption<AppOptions>>;

// The records as a table, or as one JSON document; tokens masked unless shown on purpose.
void show(api::Session& session, const AppOptions& options,
          const model::RefList<model::Application>& apps, bool tokens_shown) {
  model::RefList<model::Application> printed = apps;
  if (!tokens_shown && printed) {
    for (auto& app : *printed) {
      if (!app) continue;
      app = std::make_shared<model::Application>(*app);  // the caller's record stays whole
      app->Token = MaskedToken(app->Token);
    }
  }
  if (options.json) return session.PrintJSON(printed);
  api::Table table({"ID", "NAME", "TOKEN", "DESCRIPTION"});
  for (const auto& app : printed.value_or(std::vector<std::shared_ptr<model::Application>>{})) {
    if (app) table.Add({std::to_string(app->ID), app->Name, app->Token, app->Description});
  }
  session.Print(table);
}

void showOne(api::Session& session, const AppOptions& options,
             std::shared_ptr<model::Application> app, bool tokens_shown) {
  if (options.json && app) {
    model::Application printed = *app;
    if (!tokens_shown) printed.Token = MaskedToken(printed.Token);
    return session.PrintJSON(printed);
  }
  show(session, options, model::RefList<model::Application>(std::in_place, {std::move(app)}),
       tokens_shown);
}

void appList(Io& io, const AppOptions& options) {
  const std::string what = api::What("app list", options.words);
  api::ExpectWords(io, what, options.words, 0, "");
  api::Session session(io, options, what);
  auto apps = session.Check(session.Api().Application->GetApps(nullptr, session.Auth()));
  show(session, options, apps.Payload, options.show_tokens);
}

// Making the token is the point: it is shown in full.
void appCreate(Io& io, const AppOptions& options) {
  const std::string what = api::What("app create", options.words);
  api::ExpectWords(io, what, options.words, 1, "NAME");
  api::Session session(io, options, what);
  auto body = std::make_shared<model::Application>();
  body->Name = options.words[0];
  body->Description = options.description.value_or("");
  auto params = application::NewCreateAppParams();
  params.WithBody(body);
  auto created = session.Check(session.Api().Application->CreateApp(&params, session.Auth()));
  showOne(session, options, created.Payload, true);
}

// The server replaces the whole record, so what is not given is taken from it first.
void appUpdate(Io& io, const AppOptions& options) {
  const std::string what = api::What("app update", options.words);
  api::ExpectWords(io, what, options.words, 1, "ID");
  const std::int64_t id = api::IdOf(io, what, options.words, 0);
  if (!options.name && !options.description) {
    api::ExitWithLine(io, what, "give --name, --description or both");
  }
  api::Session session(io, options, what);
  auto body = std::make_shared<model::Application>();
  if (!options.name || !options.description) {
    auto apps = session.Check(session.Api().Application->GetApps(nullptr, session.Auth()));
    for (const auto& app :
         apps.Payload.value_or(std::vector<std::shared_ptr<model::Application>>{})) {
      if (app && app->ID == static_cast<std::uint64_t>(id)) *body = *app;
    }
  }
  if (options.name) body->Name = *options.name;
  if (options.description) body->Description = *options.description;
  auto params = application::NewUpdateApplicationParams();
  params.WithID(id).WithBody(body);
  auto updated =
      session.Check(session.Api().Application->UpdateApplication(&params, session.Auth()));
  showOne(session, options, updated.Payload, options.show_tokens);
}

void appDelete(Io& io, const AppOptions& options) {
  api::DeleteOne(io, options, "app", [](api::Session& session, std::int64_t id) {
    auto params = application::NewDeleteAppParams();
    params.WithID(id);
    return session.Api().Application->DeleteApp(&params, session.Auth());
  });
}

// The file is streamed as the connection takes it, never read whole.
void appImage(Io& io, const AppOptions& options) {
  const std::string what = api::What("app image", options.words);
  api::ExpectWords(io, what, options.words, 2, "ID FILE");
  const std::int64_t id = api::IdOf(io, what, options.words, 0);
  auto file = transport::OpenFile(options.words[1]);
  if (!file) api::ExitWithLine(io, what, file.error().Error());
  api::Session session(io, options, what);
  auto params = application::NewUploadAppImageParams();
  params.WithID(id).WithFile(std::move(*file));
  auto updated = session.Check(session.Api().Application->UploadAppImage(&params, session.Auth()));
  showOne(session, options, updated.Payload, options.show_tokens);
}

cmdline::BoundOption<AppOptions> descriptionOption() {
  return cmdline::TextOption("description", "", "The application's description",
                             &AppOptions::description);
}

std::vector<cmdline::Command> verbs() {
  using api::JSONOption;
  return {
      api::Verb<appList>(
          "list", "Lists the applications", "",
          [] {
            return Entries{JSONOption<AppOptions>(), api::ShowTokensOption<AppOptions>()};
          }),
      api::Verb<appCreate>("create", "Creates an application and shows its token", "NAME",
                           [] {
                             return Entries{descriptionOption(), JSONOption<AppOptions>()};
                           }),
      api::Verb<appUpdate>("update", "Changes an application's name or description", "ID",
                           [] {
                             return Entries{
                                 cmdline::TextOption("name", "", "The new name", &AppOptions::name),
                                 descriptionOption(), JSONOption<AppOptions>(),
                                 api::ShowTokensOption<AppOptions>()};
                           }),
      api::Verb<appDelete>("delete", "Deletes an application and its messages", "ID",
                           [] { return Entries{}; }),
      api::Verb<appImage>(
          "image", "Sets an application's image from a file", "ID FILE",
          [] {
            return Entries{JSONOption<AppOptions>(), api::ShowTokensOption<AppOptions>()};
          }),
  };
}

}  // namespace

cmdline::Command AppNoun() {
  return api::Noun(
      "app", "Lists, creates, changes and deletes applications (the senders of messages)", verbs);
}

}  // namespace clarid::command
