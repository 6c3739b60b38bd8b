/*
 * Answers requests from memory and touches no socket. Handle takes the lock, then settles a
 * request at the first stage that applies: the inspection route, a configured fault, a configured
 * status, and last the route table. There route picks the entry by method and path, has
 * authenticate turn the headers into a user, and calls the entry's member function with a Call. A
 * Call points into the maps and the request, so it must not be kept after Handle returns and frees
 * mutex_.
 */
#include "state.hpp"

#include <random>

#include "wire_text.hpp"

namespace clarid::testserver {

namespace json = boost::json;

namespace {

constexpr std::string_view kRequestsRoute = "/_requests";

Reply unauthorized() {
  return ErrorReply(401,
                    "you need to provide a valid access token or user credentials to access "
                    "this api");
}

// Whether the path fits the pattern segment by segment; "{id}" takes any non-empty segment,
// which is kept in `id`.
bool fits(std::string_view pattern, std::string_view path, std::string_view& id) {
  // Each pass compares one segment with its leading slash, which the search from 1 steps over. For
  // "/client/{id}" and "/client/7", "/client" equals "/client", then "/{id}" takes "/7" and leaves
  // "7" in id. "/client/" fails, as its last segment is a bare slash.
  for (;;) {
    const auto pattern_end = pattern.find('/', 1);
    const auto path_end = path.find('/', 1);
    const std::string_view want = pattern.substr(0, pattern_end);
    const std::string_view got = path.substr(0, path_end);
    if (want == "/{id}" && got.size() > 1) {
      // A view into the caller's path, valid no longer than that string. It stays set even if a
      // later segment fails to match.
      id = got.substr(1);
    } else if (want != got) {
      return false;
    }
    // At least one side has ended here, so the two are equal only when both have: "/user" does not
    // fit "/user/3".
    if (pattern_end == std::string_view::npos || path_end == std::string_view::npos) {
      return pattern_end == path_end;
    }
    pattern.remove_prefix(pattern_end);
    path.remove_prefix(path_end);
  }
}

}  // namespace

std::string ReasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return "Unknown Status";
  }
}

Reply ErrorReply(int status, const std::string& description) {
  json::object body;
  // The object serializes its members in the order they are inserted, and tests compare the body
  // as text, so keep this order.
  body["error"] = ReasonPhrase(status);
  body["errorCode"] = status;
  body["errorDescription"] = description;
  return Reply{status, json::serialize(body)};
}

ServerState::ServerState(Settings settings) : settings_(std::move(settings)) {
  // The first user and the first application both get id 1. No lock is taken, since no other
  // thread can know the object yet.
  const std::uint64_t owner = next_user_id_++;
  users_.emplace(owner, User{owner, settings_.user, settings_.pass, true});
  first_token_ = settings_.app_token.empty() ? freshToken() : settings_.app_token;
  const std::uint64_t app = next_application_id_++;
  applications_.emplace(
      app, Application{app, owner, first_token_, "clarid-testserver", "the first application"});
  if (!settings_.client_token.empty()) {
    // A configured client takes id 1, so the first one made through POST /client is then 2.
    const std::uint64_t client = next_client_id_++;
    clients_.emplace(client,
                     ClientEntry{client, owner, settings_.client_token, "clarid-testserver"});
  }
}

void ServerState::OnMessageCreated(std::function<void(const std::string&)> publish) {
  // Handle holds this same mutex while it works, so the callback cannot change in the middle of a
  // request. The mutex is not recursive: a callback that calls Handle would deadlock.
  std::lock_guard lock(mutex_);
  publish_ = std::move(publish);
}

std::string ServerState::freshToken() {
  static constexpr std::string_view kChars =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937_64 random{std::random_device{}()};
  // Both bounds are inclusive, hence the - 1: picks run from 0 to 61 over 62 characters.
  std::uniform_int_distribution<std::size_t> pick(0, kChars.size() - 1);
  std::string token(15, ' ');
  for (char& c : token) c = kChars[pick(random)];
  return token;
}

Reply ServerState::Handle(const Exchange& request) {
  // Without a '?', find gives npos and the whole target is the path. "/message?limit=1" splits
  // into "/message" and "limit=1".
  std::string path = request.target.substr(0, request.target.find('?'));
  std::string query =
      path.size() < request.target.size() ? request.target.substr(path.size() + 1) : std::string();
  std::lock_guard lock(mutex_);
  // Handled ahead of recording and counting, so reading the log neither adds to it nor uses up a
  // fault.
  if (path == kRequestsRoute) {
    if (request.method == "GET") return recordedRequests();
    if (request.method == "DELETE") {
      // Empties the log but leaves requests_seen_ alone, so the first-request faults do not start
      // over.
      recorded_.clear();
      return JsonReply(json::object());
    }
    return ErrorReply(405, "GET or DELETE only");
  }
  // Recorded before any fault is chosen, so a dropped or failed request still shows in the log.
  // The count is raised first: the first request is number 1.
  recorded_.push_back(request);
  switch (FaultFor(settings_.faults, ++requests_seen_)) {
    case Fault::kDrop:
      return Reply{.status = 0, .body = "", .close_without_answer = true};
    case Fault::kFail: {
      Reply failed = ErrorReply(settings_.faults.status, "failing the first requests");
      if (settings_.faults.retry_after)
        failed.headers = {{"Retry-After", *settings_.faults.retry_after}};
      return failed;
    }
    case Fault::kNone:
      break;
  }
  // A path's own status wins over status_for_all, and both come before routing, so neither needs
  // credentials or an existing route.
  if (auto forced = settings_.status_for_path.find(path);
      forced != settings_.status_for_path.end()) {
    return ErrorReply(forced->second, "answering " + path + " with a configured status");
  }
  if (settings_.status_for_all) {
    return ErrorReply(*settings_.status_for_all,
                      "answering every request with a configured status");
  }
  return route(request, path, query);
}

// The server's API, each route with the credentials it takes. GET /message also takes an
// application's token, so a pushing script can read back what it sent; GET /stream takes
// a client's token only, as a receiver holds one.
const std::vector<ServerState::Route>& ServerState::routes() {
  using namespace accepts;
  using S = ServerState;
  // No path fits two entries of the same method, so their order does not matter. kAdmin adds a
  // condition and names no credential, which is why it is always paired with kUser.
  static const std::vector<Route> kRoutes = {
      {"GET", "/version", kNone, &S::versionInfo},
      {"POST", "/message", kAppToken, &S::createMessage},
      {"GET", "/message", kAppToken | kUser, &S::listMessages},
      {"DELETE", "/message", kUser, &S::deleteMessages},
      {"DELETE", "/message/{id}", kUser, &S::deleteMessage},
      {"GET", "/application/{id}/message", kUser, &S::listAppMessages},
      {"DELETE", "/application/{id}/message", kUser, &S::deleteAppMessages},
      {"GET", "/stream", kClientToken, &S::streamUpgrade},
      {"GET", "/client", kUser, &S::listClients},
      {"POST", "/client", kUser, &S::createClient},
      {"PUT", "/client/{id}", kUser, &S::updateClient},
      {"DELETE", "/client/{id}", kUser, &S::deleteClient},
      {"GET", "/application", kUser, &S::listApplications},
      {"POST", "/application", kUser, &S::createApplication},
      {"PUT", "/application/{id}", kUser, &S::updateApplication},
      {"DELETE", "/application/{id}", kUser, &S::deleteApplication},
      {"POST", "/application/{id}/image", kUser, &S::uploadImage},
      {"GET", "/user", kUser | kAdmin, &S::listUsers},
      {"POST", "/user", kUser | kAdmin, &S::createUser},
      {"GET", "/user/{id}", kUser | kAdmin, &S::getUser},
      {"POST", "/user/{id}", kUser | kAdmin, &S::updateUser},
      {"DELETE", "/user/{id}", kUser | kAdmin, &S::deleteUser},
      {"GET", "/current/user", kUser, &S::currentUser},
      {"POST", "/current/user/password", kUser, &S::changePassword},
  };
  return kRoutes;
}

Reply ServerState::route(const Exchange& request, const std::string& path,
                         const std::string& query) {
  for (const Route& route : routes()) {
    // Fresh for each route, so a segment taken by a failed match is not carried into the next.
    std::string_view id;
    // The method is part of the match, so a known path with another method ends in 404, not 405.
    if (route.method != request.method || !fits(route.pattern, path, id)) continue;
    if (route.accepts == accepts::kNone) {
      return (this->*route.handler)(Call{request, query, id, nullptr, nullptr});
    }
    auto caller = authenticate(request, route.accepts);
    if (!caller) return unauthorized();
    if ((route.accepts & accepts::kAdmin) && !caller->first->admin) {
      return ErrorReply(403, "you are not allowed to access this api");
    }
    return (this->*route.handler)(Call{request, query, id, caller->first, caller->second});
  }
  return ErrorReply(404, "page not found");
}

// A client's token comes before basic credentials, and both before an application's token.
std::optional<std::pair<ServerState::User*, const ServerState::Application*>>
ServerState::authenticate(const Exchange& request, unsigned accepted) {
  const auto key = request.Header("X-Clarid-Key");
  if (key && (accepted & accepts::kClientToken)) {
    for (const auto& [id, client] : clients_) {
      // at() throws if the owner is gone, so removing a user must also remove its clients and
      // applications.
      if (client.token == *key) return std::pair{&users_.at(client.user), nullptr};
    }
  }
  // Reached also when a key was sent but is no client's token, so a valid password still counts
  // beside it.
  if (auto credentials = BasicCredentials(request); credentials && (accepted & accepts::kBasic)) {
    for (auto& [id, user] : users_) {
      if (user.name + ":" + user.pass == *credentials) return std::pair{&user, nullptr};
    }
  }
  if (key && (accepted & accepts::kAppToken)) {
    for (const auto& [id, app] : applications_) {
      if (app.token == *key) return std::pair{&users_.at(app.user), &app};
    }
  }
  return std::nullopt;
}

Reply ServerState::versionInfo(const Call&) {
  json::object body;
  body["version"] = settings_.version;
  body["commit"] = settings_.commit;
  body["buildDate"] = settings_.build_date;
  return JsonReply(body);
}

// The connection itself is upgraded by the caller.
Reply ServerState::streamUpgrade(const Call& call) {
  auto upgrade = call.request.Header("Upgrade");
  if (!upgrade || !EqualsIgnoringCase(*upgrade, "websocket")) {
    return ErrorReply(400, "GET /stream needs a WebSocket upgrade");
  }
  return Reply{101, ""};
}

// Takes no lock itself: Handle calls it with mutex_ held, and locking again would deadlock.
// Headers become pairs in an array, which keeps their order and any repeated names.
Reply ServerState::recordedRequests() const {
  json::array list;
  for (const auto& request : recorded_) {
    json::array headers;
    for (const auto& [name, value] : request.headers) headers.push_back(json::array{name, value});
    json::object entry;
    entry["method"] = request.method;
    entry["target"] = request.target;
    entry["headers"] = std::move(headers);
    entry["body"] = request.body;
    list.push_back(std::move(entry));
  }
  return JsonReply(list);
}

}  // namespace clarid::testserver
