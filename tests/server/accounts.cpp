// The routes of users and of what each user owns: applications (senders, each with its
// token and image) and clients (receivers, each with its token). A user sees and changes
// only their own; the users themselves are an administrator's business.
#include <algorithm>

#include "state.hpp"
#include "wire_text.hpp"

namespace clarid::testserver {

namespace json = boost::json;

namespace {

// Finds the entry whose id is given as text, and only if it belongs to the user. Another user's
// entry gives nullptr just like an unknown id, so callers answer both alike and don't reveal that
// the entry exists. The pointer leads into the map and holds until that entry is erased.
template <class Entry>
Entry* ownedBy(std::map<std::uint64_t, Entry>& entries, std::string_view id, std::uint64_t user) {
  const auto number = ToInteger(id);
  // Has to come before the cast below, where a negative number would wrap to a huge key.
  if (!number || *number < 1) return nullptr;
  auto found = entries.find(static_cast<std::uint64_t>(*number));
  return found != entries.end() && found->second.user == user ? &found->second : nullptr;
}

// Walks the map in key order, so the list is sorted by ascending id; a user who owns nothing gets
// an empty array.
template <class Entry, class ToJson>
Reply listOf(const std::map<std::uint64_t, Entry>& entries, std::uint64_t user, ToJson to_json) {
  json::array list;
  for (const auto& [id, entry] : entries) {
    if (entry.user == user) list.push_back(to_json(entry));
  }
  return JsonReply(list);
}

// Tells a usable boolean from everything else: a missing key and a value of another type, such as
// the string "true", both give nullopt, and the caller picks the default.
std::optional<bool> boolMember(const json::object& fields, std::string_view key) {
  const json::value* value = fields.if_contains(key);
  return value && value->is_bool() ? std::optional(value->as_bool()) : std::nullopt;
}

}  // namespace

ServerState::Application* ServerState::ownApplication(const Call& call) {
  return ownedBy(applications_, call.id, call.user->id);
}

ServerState::ClientEntry* ServerState::ownClient(const Call& call) {
  return ownedBy(clients_, call.id, call.user->id);
}

// Unlike ownedBy, this looks at no owner: any stored user is found. Text that is no number, and
// numbers below 1, take the same way out as an unknown id.
ServerState::User* ServerState::userById(std::string_view id) {
  const auto number = ToInteger(id);
  auto found =
      number && *number > 0 ? users_.find(static_cast<std::uint64_t>(*number)) : users_.end();
  return found != users_.end() ? &found->second : nullptr;
}

// ---- clients

namespace {

// The owner's id is left out of the record. The auto parameter spares this free function from
// naming the type nested in ServerState.
json::object clientJson(const auto& client) {
  return {{"id", client.id}, {"token", client.token}, {"name", client.name}};
}

}  // namespace

Reply ServerState::listClients(const Call& call) {
  return listOf(clients_, call.user->id, [](const ClientEntry& c) { return clientJson(c); });
}

// A new client, with a token of its own.
Reply ServerState::createClient(const Call& call) {
  auto fields = ObjectBody(call.request);
  if (!fields) return fields.error();
  auto name = RequiredText(*fields, "name");
  if (!name) return name.error();
  // Taken only once the body has passed its checks, so a refused request uses up no id. The id
  // must be new to the map: emplace would otherwise keep the old entry and return that one.
  const std::uint64_t id = next_client_id_++;
  const ClientEntry& client =
      clients_.emplace(id, ClientEntry{id, call.user->id, freshToken(), *name}).first->second;
  return JsonReply(clientJson(client));
}

Reply ServerState::updateClient(const Call& call) {
  // Ownership is settled before the body is read, so a foreign id gets the missing reply even when
  // the body is bad too.
  ClientEntry* client = ownClient(call);
  if (!client) return MissingReply("client", call.id);
  auto fields = ObjectBody(call.request);
  if (!fields) return fields.error();
  auto name = RequiredText(*fields, "name");
  if (!name) return name.error();
  client->name = *name;
  return JsonReply(clientJson(*client));
}

Reply ServerState::deleteClient(const Call& call) {
  ClientEntry* client = ownClient(call);
  if (!client) return MissingReply("client", call.id);
  // The pointer dangles from here on.
  clients_.erase(client->id);
  return Reply{200, ""};
}

// ---- applications

namespace {

json::object applicationJson(const auto& app) {
  return {{"id", app.id},
          {"token", app.token},
          {"name", app.name},
          {"description", app.description},
          {"image", app.image}};
}

}  // namespace

Reply ServerState::listApplications(const Call& call) {
  return listOf(applications_, call.user->id,
                [](const Application& app) { return applicationJson(app); });
}

Reply ServerState::createApplication(const Call& call) {
  auto fields = ObjectBody(call.request);
  if (!fields) return fields.error();
  auto name = RequiredText(*fields, "name");
  if (!name) return name.error();
  const std::uint64_t id = next_application_id_++;
  // The initializer stops before the image, which keeps its default until uploadImage sets it.
  const Application& app = applications_
                               .emplace(id, Application{id, call.user->id, freshToken(), *name,
                                                        TextOr(*fields, "description", "")})
                               .first->second;
  return JsonReply(applicationJson(app));
}

// Name and description are replaced by what the body holds; token and image stay.
Reply ServerState::updateApplication(const Call& call) {
  Application* app = ownApplication(call);
  if (!app) return MissingReply("app", call.id);
  auto fields = ObjectBody(call.request);
  if (!fields) return fields.error();
  auto name = RequiredText(*fields, "name");
  if (!name) return name.error();
  app->name = *name;
  // A body without a description clears the stored one instead of keeping it.
  app->description = TextOr(*fields, "description", "");
  return JsonReply(applicationJson(*app));
}

// Shared by deleteApplication and deleteUser, so that no message outlives its application. The id
// comes by value because callers may read it from the very entry erased here.
void ServerState::forgetApplication(std::uint64_t id) {
  std::erase_if(messages_, [id](const auto& entry) { return entry.second.appid == id; });
  applications_.erase(id);
}

// Its messages go with it.
Reply ServerState::deleteApplication(const Call& call) {
  Application* app = ownApplication(call);
  if (!app) return MissingReply("app", call.id);
  forgetApplication(app->id);
  return Reply{200, ""};
}

// The part "file" of a multipart form, stored by its name only ("image/" and the file
// name), so a client sees what arrived.
Reply ServerState::uploadImage(const Call& call) {
  Application* app = ownApplication(call);
  if (!app) return MissingReply("app", call.id);
  const Exchange& request = call.request;
  constexpr std::string_view kFilename =
      "Content-Disposition: form-data; name=\"file\"; filename=\"";
  const auto type = request.Header("Content-Type");
  const auto start = request.body.find(kFilename);
  // Also guards the dereference of the type further down, where the boundary is cut from it.
  if (!type || !type->starts_with("multipart/form-data; boundary=") || start == std::string::npos) {
    return ErrorReply(400, "the body is no form with a file");
  }
  const auto name_start = start + kFilename.size();
  const auto name_end = request.body.find('"', name_start);
  const auto content = request.body.find("\r\n\r\n", name_start);
  // The boundary is what follows the first '=' of the type: for "boundary=abc" the body is
  // searched from its end for a line that starts with "--abc--".
  const auto closing = request.body.rfind("\r\n--" + type->substr(type->find('=') + 1) + "--");
  // The file's bytes start 4 after the blank line's position. With that at 100, an empty file has
  // its closing line at 104 and is refused; a single byte moves it to 105 and passes.
  if (name_end == std::string::npos || content == std::string::npos ||
      closing == std::string::npos || closing <= content + 4) {
    return ErrorReply(400, "the file is empty or its part unfinished");
  }
  app->image = "image/" + request.body.substr(name_start, name_end - name_start);
  return JsonReply(applicationJson(*app));
}

// ---- users

namespace {

// The password stays out of the record.
json::object userJson(const auto& user) {
  return {{"id", user.id}, {"name", user.name}, {"admin", user.admin}};
}

}  // namespace

// The comparison is exact, so "Ann" and "ann" are two names. An update passes the user's own id,
// or keeping one's name would count as a clash; createUser passes 0, an id that userById refuses.
bool ServerState::nameTaken(std::string_view name, std::uint64_t except_id) const {
  return std::any_of(users_.begin(), users_.end(), [&](const auto& entry) {
    return entry.second.name == name && entry.first != except_id;
  });
}

// Counted afresh on each call, so there is no stored total to keep in step when users change.
std::size_t ServerState::adminCount() const {
  return std::count_if(users_.begin(), users_.end(),
                       [](const auto& entry) { return entry.second.admin; });
}

Reply ServerState::listUsers(const Call&) {
  json::array list;
  for (const auto& [id, user] : users_) list.push_back(userJson(user));
  return JsonReply(list);
}

Reply ServerState::createUser(const Call& call) {
  auto fields = ObjectBody(call.request);
  if (!fields) return fields.error();
  auto name = RequiredText(*fields, "name");
  if (!name) return name.error();
  auto pass = RequiredText(*fields, "pass");
  if (!pass) return pass.error();
  if (nameTaken(*name, 0)) return ErrorReply(400, "username already exists");
  const std::uint64_t id = next_user_id_++;
  // Only a JSON true makes an administrator; a missing or non-boolean member gives an ordinary
  // user.
  const User& user =
      users_.emplace(id, User{id, *name, *pass, boolMember(*fields, "admin").value_or(false)})
          .first->second;
  return JsonReply(userJson(user));
}

Reply ServerState::getUser(const Call& call) {
  const User* user = userById(call.id);
  return user ? JsonReply(userJson(*user)) : MissingReply("user", call.id);
}

// The name and the rights as the body holds them; the password only when one is given.
Reply ServerState::updateUser(const Call& call) {
  User* user = userById(call.id);
  if (!user) return MissingReply("user", call.id);
  auto fields = ObjectBody(call.request);
  if (!fields) return fields.error();
  auto name = RequiredText(*fields, "name");
  if (!name) return name.error();
  if (nameTaken(*name, user->id)) return ErrorReply(400, "username already exists");
  // A missing member counts as false, so a body with just a name takes the rights away. For the
  // only administrator that ends in the refusal below; with two it goes through.
  const bool admin = boolMember(*fields, "admin").value_or(false);
  if (user->admin && !admin && adminCount() == 1) {
    return ErrorReply(400, "the last administrator keeps their rights");
  }
  // Changes start only after every check, so a refused update leaves the user as they were.
  user->name = *name;
  user->admin = admin;
  if (auto pass = TextOr(*fields, "pass", ""); !pass.empty()) user->pass = pass;
  return JsonReply(userJson(*user));
}

// Their applications (with their messages) and clients go with them.
Reply ServerState::deleteUser(const Call& call) {
  const User* user = userById(call.id);
  if (!user) return MissingReply("user", call.id);
  if (user->admin && adminCount() == 1) {
    return ErrorReply(400, "the last administrator cannot be deleted");
  }
  // Copied because the user's entry is erased before the function ends.
  const std::uint64_t id = user->id;
  // The ids are gathered first: forgetApplication erases from the map this loop walks, which would
  // invalidate its iterator.
  std::vector<std::uint64_t> apps;
  for (const auto& [app_id, app] : applications_) {
    if (app.user == id) apps.push_back(app_id);
  }
  for (const auto app_id : apps) forgetApplication(app_id);
  std::erase_if(clients_, [id](const auto& entry) { return entry.second.user == id; });
  users_.erase(id);
  return Reply{200, ""};
}

Reply ServerState::currentUser(const Call& call) { return JsonReply(userJson(*call.user)); }

Reply ServerState::changePassword(const Call& call) {
  auto fields = ObjectBody(call.request);
  if (!fields) return fields.error();
  auto pass = RequiredText(*fields, "pass");
  if (!pass) return pass.error();
  // Written through the call's user, so that pointer must lead to the stored entry, not to a copy,
  // for the new password to last.
  call.user->pass = *pass;
  return Reply{200, ""};
}

}  // namespace clarid::testserver
