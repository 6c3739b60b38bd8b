// The message routes: one application pushes, its owner lists and deletes.
#include "state.hpp"
#include "wire_text.hpp"

namespace clarid::testserver {

namespace json = boost::json;

namespace {

// In the server's order of keys; "extras" only when the message came with some.
json::object messageJson(const StoredMessage& stored) {
  // Boost.JSON objects keep insertion order, so the order of these assignments is the order of
  // keys in the answer. MessagesKeepTheirExtras searches the raw text for it.
  json::object message;
  message["id"] = stored.id;
  message["appid"] = stored.appid;
  message["message"] = stored.message;
  message["title"] = stored.title;
  message["priority"] = stored.priority;
  // The text was serialized from a parsed object in createMessage, so parsing it again cannot fail
  // on its syntax.
  if (!stored.extras.empty()) message["extras"] = json::parse(stored.extras);
  message["date"] = stored.date;
  return message;
}

}  // namespace

// A message records only its application, so its owner is found through that application. A
// message whose application is gone belongs to nobody.
bool ServerState::ownsMessage(const User& user, const StoredMessage& message) const {
  auto app = applications_.find(message.appid);
  return app != applications_.end() && app->second.user == user.id;
}

// Dereferences call.app without a check, so the caller must have resolved an application first.
// Every check comes before the first change of state: a refused message uses up no id and is not
// published.
Reply ServerState::createMessage(const Call& call) {
  auto fields = ObjectBody(call.request);
  if (!fields) return fields.error();
  auto text = RequiredText(*fields, "message");
  if (!text) return text.error();
  StoredMessage stored{next_message_id_, call.app->id, *text, TextOr(*fields, "title", ""), 0,
                       UtcNow()};
  // An absent priority stays 0, but an explicit null is refused, unlike a null "extras". So are
  // 5.0, which parses as a double, and integers beyond the signed 64-bit range.
  if (const json::value* priority = fields->if_contains("priority"); priority) {
    if (!priority->is_int64()) return ErrorReply(400, "Field 'priority' must be an integer");
    stored.priority = priority->as_int64();
  }
  if (const json::value* extras = fields->if_contains("extras"); extras && !extras->is_null()) {
    if (!extras->is_object()) return ErrorReply(400, "Field 'extras' must be an object");
    // An empty object is stored like a missing one, so the answer then has no "extras" key.
    if (!extras->as_object().empty()) stored.extras = json::serialize(*extras);
  }
  ++next_message_id_;
  messages_.emplace(stored.id, stored);
  Reply reply = JsonReply(messageJson(stored));
  // Subscribers get exactly the text the pusher gets. The callback may be unset; main.cpp sets it
  // to the stream hub's Publish.
  if (publish_) publish_(reply.body);
  return reply;
}

// Newest first, as a client reading its notifications expects them; "since" N keeps the
// messages older than N, and "next" names the page after this one.
Reply ServerState::messagePage(const Call& call,
                               const std::function<bool(const StoredMessage&)>& keep,
                               const std::string& next_path) {
  std::int64_t limit = 100;
  std::int64_t since = 0;
  if (auto text = QueryValue(call.query, "limit")) {
    auto value = ToInteger(*text);
    if (!value || *value < 1 || *value > 200) return ErrorReply(400, "limit must be 1 to 200");
    limit = *value;
  }
  if (auto text = QueryValue(call.query, "since")) {
    auto value = ToInteger(*text);
    if (!value || *value < 0) return ErrorReply(400, "since must not be negative");
    since = *value;
  }
  json::array listed;
  std::uint64_t last_id = 0;
  bool more = false;
  // The map is ordered by id and ids only grow, so walking it in reverse gives the newest first.
  for (auto it = messages_.rbegin(); it != messages_.rend(); ++it) {
    const StoredMessage& message = it->second;
    if (!keep(message)) continue;
    if (since > 0 && message.id >= static_cast<std::uint64_t>(since)) continue;
    // The limit is tested only once a further matching message turns up, so "next" never leads to
    // an empty page. With messages 5 to 1 and limit=2, 5 and 4 are listed, 3 sets `more`, and
    // "next" carries since=4; that bound is exclusive, so the next page starts at 3.
    if (static_cast<std::int64_t>(listed.size()) == limit) {
      more = true;
      break;
    }
    listed.push_back(messageJson(message));
    last_id = message.id;
  }
  json::object paging;
  if (more) {
    paging["next"] =
        next_path + "?limit=" + std::to_string(limit) + "&since=" + std::to_string(last_id);
  }
  // The number of messages on this page, not of all that match.
  paging["size"] = listed.size();
  paging["since"] = since;
  paging["limit"] = limit;
  json::object body;
  body["paging"] = std::move(paging);
  body["messages"] = std::move(listed);
  return JsonReply(body);
}

Reply ServerState::listMessages(const Call& call) {
  return messagePage(
      call, [&](const StoredMessage& message) { return ownsMessage(*call.user, message); },
      "/message");
}

Reply ServerState::deleteMessages(const Call& call) {
  std::erase_if(messages_,
                [&](const auto& entry) { return ownsMessage(*call.user, entry.second); });
  return Reply{200, ""};
}

Reply ServerState::deleteMessage(const Call& call) {
  const auto id = ToInteger(call.id);
  // Text that is no number, zero and negative ids all end up as "not found". Another user's
  // message gets the same 404, so the answer does not tell whether it exists.
  auto message = id && *id > 0 ? messages_.find(static_cast<std::uint64_t>(*id)) : messages_.end();
  if (message == messages_.end() || !ownsMessage(*call.user, message->second)) {
    return MissingReply("message", call.id);
  }
  messages_.erase(message);
  return Reply{200, ""};
}

Reply ServerState::listAppMessages(const Call& call) {
  const Application* app = ownApplication(call);
  if (!app) return MissingReply("app", call.id);
  // Copied so that the filter and the path of "next" use the application's own number rather than
  // the text in the request.
  const std::uint64_t appid = app->id;
  return messagePage(
      call, [appid](const StoredMessage& message) { return message.appid == appid; },
      "/application/" + std::to_string(appid) + "/message");
}

Reply ServerState::deleteAppMessages(const Call& call) {
  const Application* app = ownApplication(call);
  if (!app) return MissingReply("app", call.id);
  // Only the messages go; the application stays and can push again.
  std::erase_if(messages_, [&](const auto& entry) { return entry.second.appid == app->id; });
  return Reply{200, ""};
}

}  // namespace clarid::testserver
