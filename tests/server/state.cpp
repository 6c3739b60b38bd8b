/*
 * Answers the test server's requests from memory. Handle splits the target, records the exchange,
 * applies the configured faults and statuses, and otherwise routes it to a handler that checks
 * credentials, reads the body or query and builds a Reply. Handle holds the mutex for all of this,
 * so the handlers share the lists of applications, clients, messages and recorded requests without
 * locking themselves. A new message also goes to the callback set through OnMessageCreated, and a
 * reply with status 101 tells the caller to take the connection over as a stream.
 */
#include "state.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>
#include <random>

#include <boost/json.hpp>

namespace clarid::testserver {

namespace json = boost::json;

namespace {

constexpr std::string_view kRequestsRoute = "/_requests";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has. The
  // casts are needed since tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Each character adds six bits, and a byte is taken out as soon as eight are waiting: "YWI=" gives
// "a" after the second character, "b" after the third, and the two bits left over are dropped. A
// character outside the alphabet gives nullopt.
std::optional<std::string> decodeBase64(std::string_view text) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != '='; ++i) {
    auto pos = kAlphabet.find(text[i]);
    if (pos == std::string_view::npos) return std::nullopt;
    // Bits already used are not cleared: they shift out at the top of the unsigned value, and the
    // mask below picks out the current byte.
    bits = (bits << 6) | static_cast<std::uint32_t>(pos);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xff));
    }
  }
  // After the first '=' nothing but more of them may follow. Their number is not checked, so text
  // without padding decodes too.
  for (; i < text.size(); ++i) {
    if (text[i] != '=') return std::nullopt;
  }
  return out;
}

std::string utcNow() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  // gmtime_r fills the caller's own struct, where gmtime would use a static one shared between
  // threads.
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

json::value parseBody(const std::string& body, std::error_code& ec) {
  json::parse_options options;
  // Strings with bytes that are not valid UTF-8 are taken instead of failing the parse. Syntax
  // errors come back in ec, so callers test it before they use the value.
  options.allow_invalid_utf8 = true;
  return json::parse(body, ec, {}, options);
}

Reply jsonReply(const json::value& value) { return Reply{200, json::serialize(value)}; }

// The reply to a new message, the text published to the streams and the entries of the listing are
// all built here, which keeps them alike.
json::object messageJson(const StoredMessage& stored) {
  json::object message;
  message["id"] = stored.id;
  message["appid"] = stored.appid;
  message["message"] = stored.message;
  message["title"] = stored.title;
  message["priority"] = stored.priority;
  message["date"] = stored.date;
  return message;
}

Reply unauthorized() {
  return ErrorReply(401,
                    "you need to provide a valid access token or user credentials to access "
                    "this api");
}

// The value of one query parameter, as written (the client sends plain numbers).
std::optional<std::string> queryValue(const std::string& query, std::string_view name) {
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    std::string_view pair(query.data() + start, end - start);
    // The '=' must follow the name directly, so "limits=5" is no match for "limit"; the size test
    // keeps pair[name.size()] in range. The first match wins.
    if (pair.size() > name.size() && pair.substr(0, name.size()) == name &&
        pair[name.size()] == '=') {
      return std::string(pair.substr(name.size() + 1));
    }
    // When the last pair ends at the end of the query, start becomes size() + 1 and the loop
    // stops. An empty query is looked at once, as one empty pair.
    start = end + 1;
  }
  return std::nullopt;
}

// Empty text, trailing characters and values beyond 64 bits give nullopt. Negative numbers pass,
// so callers check the range themselves.
std::optional<std::int64_t> toInteger(std::string_view text) {
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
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
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      // The configured statuses may be any from 100 to 599, so codes not listed above do arrive
      // here and still get an Error body.
      return "Unknown Status";
  }
}

Reply ErrorReply(int status, const std::string& description) {
  json::object body;
  body["error"] = ReasonPhrase(status);
  body["errorCode"] = status;
  body["errorDescription"] = description;
  return Reply{status, json::serialize(body)};
}

ServerState::ServerState(Settings settings) : settings_(std::move(settings)) {
  // Reads settings_, not the parameter, which has been moved from by now.
  first_token_ = settings_.app_token.empty() ? freshToken() : settings_.app_token;
  // createApplication takes the last entry's id to number the next one, so it relies on this first
  // application being there.
  applications_.push_back(
      Application{1, first_token_, "clarid-testserver", "the first application"});
  if (!settings_.client_token.empty()) {
    clients_.push_back(ClientEntry{1, settings_.client_token, "clarid-testserver"});
  }
}

void ServerState::OnMessageCreated(std::function<void(const std::string&)> publish) {
  // Handle reads publish_ under the same mutex, so the callback can be set while requests are
  // being served.
  std::lock_guard lock(mutex_);
  publish_ = std::move(publish);
}

std::string ServerState::freshToken() {
  static constexpr std::string_view kChars =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // One generator serves all calls and has no lock of its own; it is used from the constructor and
  // from handlers that run under Handle's lock.
  static std::mt19937_64 random{std::random_device{}()};
  // Both bounds of the distribution are included, hence the - 1.
  std::uniform_int_distribution<std::size_t> pick(0, kChars.size() - 1);
  std::string token(15, ' ');
  for (char& c : token) c = kChars[pick(random)];
  return token;
}

Reply ServerState::Handle(const Exchange& request) {
  // Without a '?' find gives npos and the path is the whole target. For "/message?limit=5" the
  // path is 8 characters long and the query starts at 9.
  std::string path = request.target.substr(0, request.target.find('?'));
  std::string query =
      path.size() < request.target.size() ? request.target.substr(path.size() + 1) : std::string();
  // Held until the reply is built. Handlers called from here must not lock mutex_ again.
  std::lock_guard lock(mutex_);
  // Comes before the recording and the counting, so a test that inspects the server neither shows
  // up in the list nor uses up one of the faulty first requests.
  if (path == kRequestsRoute) {
    if (request.method == "GET") return recordedRequests();
    if (request.method == "DELETE") {
      recorded_.clear();
      return jsonReply(json::object());
    }
    return ErrorReply(405, "GET or DELETE only");
  }
  // Recorded before any fault is applied, so dropped and failed requests are listed as well.
  recorded_.push_back(request);
  // Incremented first, because FaultFor counts from 1. DELETE /_requests leaves this counter
  // alone, so clearing the list does not bring the faults back.
  switch (FaultFor(settings_.faults, ++requests_seen_)) {
    case Fault::kDrop:
      // The status is not sent: serve sees close_without_answer and ends the connection.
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
  // A status set for a path wins over the one for all requests, and both come after the
  // first-request faults. The query plays no part in the lookup, nor does the method.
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

Reply ServerState::route(const Exchange& request, const std::string& path,
                         const std::string& query) {
  const std::string& method = request.method;
  if (path == "/version" && method == "GET") return versionInfo();
  if (path == "/message" && method == "POST") return createMessage(request);
  if (path == "/message" && method == "GET") return listMessages(request, query);
  if (path == "/current/user" && method == "GET") return currentUser(request);
  if (path == "/application" && method == "POST") return createApplication(request);
  if (constexpr std::string_view kApps = "/application/", kImage = "/image";
      path.starts_with(kApps) && path.ends_with(kImage) && method == "POST") {
    const std::string_view id(path.data() + kApps.size(),
                              path.size() - kApps.size() - kImage.size());
    return uploadImage(request, id);
  }
  if (path == "/client" && method == "POST") return createClient(request);
  if (path == "/stream" && method == "GET") return streamUpgrade(request);
  // A known path with another method ends here too and gets 404, not 405.
  return ErrorReply(404, "page not found");
}

// The pointer leads into applications_, so use it only under the lock and before another
// application is added.
const ServerState::Application* ServerState::applicationOf(const Exchange& request) const {
  auto token = request.Header("X-Clarid-Key");
  if (!token) return nullptr;
  for (const auto& app : applications_) {
    if (app.token == *token) return &app;
  }
  return nullptr;
}

bool ServerState::hasClientToken(const Exchange& request) const {
  // Applications and clients send their tokens in the same header; which list is searched decides
  // what a token opens.
  auto token = request.Header("X-Clarid-Key");
  return token && std::any_of(clients_.begin(), clients_.end(),
                              [&](const ClientEntry& client) { return client.token == *token; });
}

bool ServerState::hasUserCredentials(const Exchange& request) const {
  auto header = request.Header("Authorization");
  constexpr std::string_view kScheme = "Basic ";
  if (!header || header->size() < kScheme.size() ||
      !equalsIgnoringCase(std::string_view(*header).substr(0, kScheme.size()), kScheme)) {
    return false;
  }
  auto credentials = decodeBase64(std::string_view(*header).substr(kScheme.size()));
  // The decoded text is compared as one piece, not split at the colon, so a password may contain
  // colons itself.
  return credentials && *credentials == settings_.user + ":" + settings_.pass;
}

Reply ServerState::versionInfo() const {
  json::object body;
  body["version"] = settings_.version;
  body["commit"] = settings_.commit;
  body["buildDate"] = settings_.build_date;
  return jsonReply(body);
}

Reply ServerState::createMessage(const Exchange& request) {
  const Application* app = applicationOf(request);
  if (!app) {
    return unauthorized();
  }
  std::error_code ec;
  json::value parsed = parseBody(request.body, ec);
  if (ec || !parsed.is_object()) return ErrorReply(400, "the body is not a JSON object");
  const json::object& fields = parsed.as_object();
  // The id is only borrowed here and counted up after all checks have passed, so a refused message
  // leaves no gap in the ids.
  StoredMessage stored{next_message_id_, app->id, "", "", 0, utcNow()};
  const json::value* text = fields.if_contains("message");
  if (!text || !text->is_string() || text->as_string().empty()) {
    return ErrorReply(400, "Field 'message' is required");
  }
  stored.message = std::string(text->as_string());
  // A title that is no string is ignored and stays empty, while a priority of the wrong type is
  // refused below.
  if (const json::value* title = fields.if_contains("title"); title && title->is_string()) {
    stored.title = std::string(title->as_string());
  }
  if (const json::value* priority = fields.if_contains("priority"); priority) {
    // A number written with a fraction, such as 5.0, is parsed as a double and refused, as is an
    // integer too large for int64.
    if (!priority->is_int64()) return ErrorReply(400, "Field 'priority' must be an integer");
    stored.priority = priority->as_int64();
  }
  ++next_message_id_;
  messages_.push_back(stored);
  Reply reply = jsonReply(messageJson(stored));
  // Runs with mutex_ still held: calls come in the order of the ids, but other requests wait
  // meanwhile, so the callback should be quick and not call back into this object.
  if (publish_) publish_(reply.body);
  return reply;
}

// Newest first, as a client reading its notifications expects them.
Reply ServerState::listMessages(const Exchange& request, const std::string& query) {
  if (!applicationOf(request) && !hasClientToken(request) && !hasUserCredentials(request)) {
    return unauthorized();
  }
  std::int64_t limit = 100;
  std::int64_t since = 0;
  if (auto text = queryValue(query, "limit")) {
    auto value = toInteger(*text);
    if (!value || *value < 1 || *value > 200) return ErrorReply(400, "limit must be 1 to 200");
    limit = *value;
  }
  if (auto text = queryValue(query, "since")) {
    auto value = toInteger(*text);
    if (!value || *value < 0) return ErrorReply(400, "since must not be negative");
    since = *value;
  }
  json::array listed;
  std::uint64_t last_id = 0;
  bool more = false;
  for (auto it = messages_.rbegin(); it != messages_.rend(); ++it) {
    // since is an upper bound that is itself left out: since=5 lists ids 4 and below. 0 means no
    // bound and starts at the newest.
    if (since > 0 && it->id >= static_cast<std::uint64_t>(since)) continue;
    // Checked only when a further message is at hand, so "next" never leads to an empty page. With
    // ids 1 to 3 and limit 2, 3 and 2 are listed, 1 sets more, and next carries since=2; the page
    // after it lists 1 and has no next.
    if (static_cast<std::int64_t>(listed.size()) == limit) {
      more = true;
      break;
    }
    listed.push_back(messageJson(*it));
    last_id = it->id;
  }
  json::object paging;
  if (more) {
    paging["next"] =
        "/message?limit=" + std::to_string(limit) + "&since=" + std::to_string(last_id);
  }
  // The size has to be read before listed is moved into the body.
  paging["size"] = listed.size();
  paging["since"] = since;
  paging["limit"] = limit;
  json::object body;
  body["paging"] = std::move(paging);
  body["messages"] = std::move(listed);
  return jsonReply(body);
}

Reply ServerState::currentUser(const Exchange& request) {
  if (!hasUserCredentials(request)) {
    return unauthorized();
  }
  json::object body;
  body["id"] = 1;
  body["name"] = settings_.user;
  body["admin"] = true;
  return jsonReply(body);
}

Reply ServerState::createApplication(const Exchange& request) {
  if (!hasUserCredentials(request)) {
    return unauthorized();
  }
  std::error_code ec;
  json::value parsed = parseBody(request.body, ec);
  if (ec || !parsed.is_object()) return ErrorReply(400, "the body is not a JSON object");
  const json::object& fields = parsed.as_object();
  const json::value* name = fields.if_contains("name");
  if (!name || !name->is_string() || name->as_string().empty()) {
    return ErrorReply(400, "Field 'name' is required");
  }
  // Applications are only ever appended here, so the last one has the highest id.
  Application app{applications_.back().id + 1, freshToken(), std::string(name->as_string()), ""};
  if (const json::value* description = fields.if_contains("description");
      description && description->is_string()) {
    app.description = std::string(description->as_string());
  }
  applications_.push_back(app);
  return applicationReply(app);
}

Reply ServerState::applicationReply(const Application& app) {
  json::object body;
  body["id"] = app.id;
  body["token"] = app.token;
  body["name"] = app.name;
  body["description"] = app.description;
  body["image"] = app.image;
  return jsonReply(body);
}

// The image of one of the user's applications: the part "file" of a multipart form, stored
// by its name only ("image/" and the file name), so a client sees what arrived.
Reply ServerState::uploadImage(const Exchange& request, std::string_view id) {
  if (!hasUserCredentials(request)) return unauthorized();
  const auto number = toInteger(id);
  auto app = std::find_if(applications_.begin(), applications_.end(), [&](const Application& a) {
    // An id that is no integer leaves number empty and matches nothing, so it gets the same 404 as
    // an unknown one.
    return number && static_cast<std::int64_t>(a.id) == *number;
  });
  if (app == applications_.end()) {
    return ErrorReply(404, "app with id " + std::string(id) + " doesn't exist");
  }
  constexpr std::string_view kFilename =
      "Content-Disposition: form-data; name=\"file\"; filename=\"";
  const auto type = request.Header("Content-Type");
  // A literal search: the part's header must have this exact spelling and order, with name before
  // filename.
  const auto start = request.body.find(kFilename);
  if (!type || !type->starts_with("multipart/form-data; boundary=") || start == std::string::npos) {
    return ErrorReply(400, "the body is no form with a file");
  }
  const auto name_start = start + kFilename.size();
  const auto name_end = request.body.find('"', name_start);
  const auto content = request.body.find("\r\n\r\n", name_start);
  // All that follows the first '=' of the content type is taken as the boundary: "boundary=XY"
  // looks for "--XY--" on a new line. Searching from the end keeps equal bytes inside the file
  // from ending it early.
  const auto closing = request.body.rfind("\r\n--" + type->substr(type->find('=') + 1) + "--");
  // The file starts 4 bytes after content, past the blank line. With content at 100, a closing at
  // 104 means an empty file and 105 a file of one byte. The npos tests come first because npos + 4
  // would wrap around.
  if (name_end == std::string::npos || content == std::string::npos ||
      closing == std::string::npos || closing <= content + 4) {
    return ErrorReply(400, "the file is empty or its part unfinished");
  }
  app->image = "image/" + request.body.substr(name_start, name_end - name_start);
  return applicationReply(*app);
}

// A new client, with a token of its own, for the user's basic credentials.
Reply ServerState::createClient(const Exchange& request) {
  if (!hasUserCredentials(request)) {
    return unauthorized();
  }
  std::error_code ec;
  json::value parsed = parseBody(request.body, ec);
  if (ec || !parsed.is_object()) return ErrorReply(400, "the body is not a JSON object");
  const json::value* name = parsed.as_object().if_contains("name");
  if (!name || !name->is_string() || name->as_string().empty()) {
    return ErrorReply(400, "Field 'name' is required");
  }
  // Unlike applications_, this list may be empty, so back() is called only after the test. The
  // first client gets id 1, or 2 when --client-token made one at the start.
  ClientEntry client{clients_.empty() ? 1 : clients_.back().id + 1, freshToken(),
                     std::string(name->as_string())};
  clients_.push_back(client);
  json::object body;
  body["id"] = client.id;
  body["token"] = client.token;
  body["name"] = client.name;
  return jsonReply(body);
}

// Only a client token opens the stream; the connection itself is upgraded by the caller.
Reply ServerState::streamUpgrade(const Exchange& request) const {
  // Credentials are checked before the upgrade header, so a plain GET without a client token gets
  // 401, not 400.
  if (!hasClientToken(request)) {
    return unauthorized();
  }
  auto upgrade = request.Header("Upgrade");
  if (!upgrade || !equalsIgnoringCase(*upgrade, "websocket")) {
    return ErrorReply(400, "GET /stream needs a WebSocket upgrade");
  }
  return Reply{101, ""};
}

Reply ServerState::recordedRequests() const {
  json::array list;
  for (const auto& request : recorded_) {
    json::array headers;
    // Pairs in an array keep the order of the headers and any repeated names, which a JSON object
    // would lose.
    for (const auto& [name, value] : request.headers) headers.push_back(json::array{name, value});
    json::object entry;
    entry["method"] = request.method;
    entry["target"] = request.target;
    entry["headers"] = std::move(headers);
    entry["body"] = request.body;
    list.push_back(std::move(entry));
  }
  return jsonReply(list);
}

}  // namespace clarid::testserver
