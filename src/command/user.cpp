#include "command/user.hpp"

#include <memory>
#include <string>
#include <vector>

#include <clarid/restclient/client/user/user_client.hpp>
#include "cmdline/values.hpp"
#include "command/api/secret.hpp"
#include "command/api/table.hpp"
#include "command/api/verb.hpp"
#include "utils/exitwith.hpp"

namespace clarid::command {

namespace {

namespace user = client::user;
using Entries = std::vector<cmdline::BoundOption<UserOptions>>;
using Users = std::vector<std::shared_ptr<model::UserExternal>>;

void show(api::Session& session, const UserOptions& options, const Users& users, bool as_list) {
  if (options.json) {
    if (as_list) return session.PrintJSON(model::RefList<model::UserExternal>(users));
    return session.PrintJSON(users.empty() || !users.front() ? model::UserExternal{}
                                                             : *users.front());
  }
  api::Table table({"ID", "NAME", "ADMIN"});
  for (const auto& one : users) {
    if (one) table.Add({std::to_string(one->ID), one->Name, api::YesNo(one->Admin)});
  }
  session.Print(table);
}

void userList(Io& io, const UserOptions& options) {
  const std::string what = api::What("user list", options.words);
  api::ExpectWords(io, what, options.words, 0, "");
  api::Session session(io, options, what);
  auto users = session.Check(session.Api().User->GetUsers(nullptr, session.Auth()));
  show(session, options, users.Payload.value_or(Users{}), true);
}

void userMe(Io& io, const UserOptions& options) {
  const std::string what = api::What("user me", options.words);
  api::ExpectWords(io, what, options.words, 0, "");
  api::Session session(io, options, what);
  auto me = session.Check(session.Api().User->CurrentUser(nullptr, session.Auth()));
  show(session, options, {me.Payload}, false);
}

// The new user's password is asked twice on a terminal or read from standard input.
void userCreate(Io& io, const UserOptions& options) {
  const std::string what = api::What("user create", options.words);
  api::ExpectWords(io, what, options.words, 1, "NAME");
  api::Session session(io, options, what);
  auto password = api::NewPassword(io, options.password_stdin);
  if (!password) api::ExitWithLine(io, what, password.error().Error());
  auto body = std::make_shared<model::UserExternalWithPass>();
  body->Name = options.words[0];
  body->Admin = options.admin;
  body->Pass = std::move(*password);
  auto params = user::NewCreateUserParams();
  params.WithBody(body);
  auto created = session.Check(session.Api().User->CreateUser(&params, session.Auth()));
  show(session, options, {created.Payload}, false);
}

// The server takes the whole record: what is not given is read first. No password is
// sent, so the user's stays.
void userUpdate(Io& io, const UserOptions& options) {
  const std::string what = api::What("user update", options.words);
  api::ExpectWords(io, what, options.words, 1, "ID");
  const std::int64_t id = api::IdOf(io, what, options.words, 0);
  if (!options.name && !options.admin_is) {
    api::ExitWithLine(io, what, "give --name, --admin true|false or both");
  }
  std::optional<bool> admin;
  if (options.admin_is) {
    auto truth = cmdline::ParseTruth(*options.admin_is);
    if (!truth)
      api::ExitWithLine(io, what, "--admin takes true or false, not '" + *options.admin_is + "'");
    admin = *truth;
  }
  api::Session session(io, options, what);
  auto body = std::make_shared<model::UserExternalWithPass>();
  if (!options.name || !admin) {
    auto read = user::NewGetUserParams();
    read.WithID(id);
    auto current = session.Check(session.Api().User->GetUser(&read, session.Auth()));
    if (current.Payload) static_cast<model::UserExternal&>(*body) = *current.Payload;
  }
  if (options.name) body->Name = *options.name;
  if (admin) body->Admin = *admin;
  auto params = user::NewUpdateUserParams();
  params.WithID(id).WithBody(body);
  auto updated = session.Check(session.Api().User->UpdateUser(&params, session.Auth()));
  show(session, options, {updated.Payload}, false);
}

void userDelete(Io& io, const UserOptions& options) {
  api::DeleteOne(io, options, "user", [](api::Session& session, std::int64_t id) {
    auto params = user::NewDeleteUserParams();
    params.WithID(id);
    return session.Api().User->DeleteUser(&params, session.Auth());
  });
}

// The password of the user the credentials belong to.
void userPassword(Io& io, const UserOptions& options) {
  const std::string what = api::What("user password", options.words);
  api::ExpectWords(io, what, options.words, 0, "");
  api::Session session(io, options, what);
  auto password = api::NewPassword(io, options.password_stdin);
  if (!password) api::ExitWithLine(io, what, password.error().Error());
  auto body = std::make_shared<model::UserExternalPass>();
  body->Pass = std::move(*password);
  auto params = user::NewUpdateCurrentUserParams();
  params.WithBody(body);
  static_cast<void>(session.Check(session.Api().User->UpdateCurrentUser(&params, session.Auth())));
  PrintLine(io.out, "password changed");
}

cmdline::BoundOption<UserOptions> passwordStdinOption() {
  return cmdline::SwitchOption("password-stdin", "",
                               "Read the new password from the first line of standard input",
                               &UserOptions::password_stdin);
}

std::vector<cmdline::Command> verbs() {
  using api::JSONOption;
  return {
      api::Verb<userList>("list", "Lists the users (an administrator's call)", "",
                          [] { return Entries{JSONOption<UserOptions>()}; }),
      api::Verb<userMe>("me", "Shows the user the credentials belong to", "",
                        [] { return Entries{JSONOption<UserOptions>()}; }),
      api::Verb<userCreate>("create", "Creates a user; the password is asked twice", "NAME",
                            [] {
                              return Entries{cmdline::SwitchOption("admin", "",
                                                                   "Make the user an administrator",
                                                                   &UserOptions::admin),
                                             passwordStdinOption(), JSONOption<UserOptions>()};
                            }),
      api::Verb<userUpdate>(
          "update", "Changes a user's name or administrator right", "ID",
          [] {
            return Entries{
                cmdline::TextOption("name", "", "The new name", &UserOptions::name),
                cmdline::TextOption("admin", "", "true or false: an administrator or not",
                                    &UserOptions::admin_is),
                JSONOption<UserOptions>()};
          }),
      api::Verb<userDelete>("delete", "Deletes a user and everything they own", "ID",
                            [] { return Entries{}; }),
      api::Verb<userPassword>("password", "Sets your password; it is asked twice", "",
                              [] { return Entries{passwordStdinOption()}; }),
  };
}

}  // namespace

cmdline::Command UserNoun() {
  return api::Noun("user", "Lists, creates, changes and deletes users; sets your password", verbs);
}

}  // namespace clarid::command
