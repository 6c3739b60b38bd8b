// The test server's memory and its routing: one request in, one reply out, no network.
// Everything the server knows (its users, their applications and clients, the messages it
// received and every request it saw) lives here, behind one lock, for as long as the
// process runs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "faults.hpp"
#include "support/recorded_request.hpp"

namespace clarid::testserver {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

using Exchange = testsupport::RecordedRequest;

struct Reply {
  int status = 200;                   // 101: the WebSocket upgrade of GET /stream is granted
  std::string body;                   // JSON; "Content-Type: application/json" is always sent
  HeaderList headers = {};            // sent besides it
  bool close_without_answer = false;  // the connection is closed and nothing is sent
};

// A message as the server keeps it; its date is already in its JSON form.
struct StoredMessage {
  std::uint64_t id;
  std::uint64_t appid;
  std::string message;
  std::string title;
  std::int64_t priority;
  std::string date;
  std::string extras = {};  // the JSON text of the "extras" object; empty: none was sent
};

struct Settings {
  // The first user, an administrator; further users are made through POST /user.
  std::string user = "admin";
  std::string pass = "admin";
  std::string app_token;     // empty: a fresh random one
  std::string client_token;  // when set, a client with this token exists from the start
  std::string version = "2.0.0";
  std::string commit = "0000000000000000000000000000000000000000";
  std::string build_date = "2024-01-01-00:00:00";
  // Every request but the inspection routes is answered with this status, when set.
  std::optional<int> status_for_all;
  // Requests to a path (query left aside) answered with a chosen status.
  std::map<std::string, int> status_for_path;
  // The first requests fail before any of the above.
  FirstRequestFaults faults;
};

// The credentials a route takes, as a set of these bits.
namespace accepts {
inline constexpr unsigned kNone = 0;         // anyone may ask
inline constexpr unsigned kAppToken = 1;     // an application's token in X-Clarid-Key
inline constexpr unsigned kClientToken = 2;  // a client's token in X-Clarid-Key
inline constexpr unsigned kBasic = 4;        // a user's name and password
inline constexpr unsigned kUser = kClientToken | kBasic;
inline constexpr unsigned kAdmin = 8;  // with kUser: only an administrator, others get 403
}  // namespace accepts

class ServerState {
 public:
  explicit ServerState(Settings settings);

  // The token of the application the server starts with.
  const std::string& FirstToken() const { return first_token_; }

  // Records the request (unless it is an inspection route) and answers it.
  Reply Handle(const Exchange& request);

  // Called with the JSON of each message created, under the state's lock, so in the
  // order of the messages' ids.
  void OnMessageCreated(std::function<void(const std::string&)> publish);

 private:
  struct User {
    std::uint64_t id;
    std::string name;
    std::string pass;
    bool admin;
  };
  struct Application {
    std::uint64_t id;
    std::uint64_t user;
    std::string token;
    std::string name;
    std::string description;
    std::string image = "image/default.png";
  };
  struct ClientEntry {
    std::uint64_t id;
    std::uint64_t user;
    std::string token;
    std::string name;
  };

  // One authenticated request, as its route's handler sees it.
  struct Call {
    const Exchange& request;
    std::string_view query;
    std::string_view id;     // the {id} segment of the route's path, when it has one
    User* user;              // the caller (for an application's token, its owner); null
                             // on the routes that anyone may ask
    const Application* app;  // the application whose token came, if one did
  };
  using Handler = Reply (ServerState::*)(const Call&);
  struct Route {
    std::string_view method;
    std::string_view pattern;  // "{id}" stands for one segment
    unsigned accepts;
    Handler handler;
  };
  static const std::vector<Route>& routes();

  Reply route(const Exchange& request, const std::string& path, const std::string& query);
  // The caller's user and application, or nullopt for no acceptable credential.
  std::optional<std::pair<User*, const Application*>> authenticate(const Exchange& request,
                                                                   unsigned accepts);

  Reply versionInfo(const Call& call);
  Reply createMessage(const Call& call);
  Reply listMessages(const Call& call);
  Reply deleteMessages(const Call& call);
  Reply deleteMessage(const Call& call);
  Reply listAppMessages(const Call& call);
  Reply deleteAppMessages(const Call& call);
  Reply streamUpgrade(const Call& call);
  Reply listClients(const Call& call);
  Reply createClient(const Call& call);
  Reply updateClient(const Call& call);
  Reply deleteClient(const Call& call);
  Reply listApplications(const Call& call);
  Reply createApplication(const Call& call);
  Reply updateApplication(const Call& call);
  Reply deleteApplication(const Call& call);
  Reply uploadImage(const Call& call);
  Reply listUsers(const Call& call);
  Reply createUser(const Call& call);
  Reply getUser(const Call& call);
  Reply updateUser(const Call& call);
  Reply deleteUser(const Call& call);
  Reply currentUser(const Call& call);
  Reply changePassword(const Call& call);
  Reply recordedRequests() const;

  // The newest messages that `keep` admits, one page as the query asks.
  Reply messagePage(const Call& call, const std::function<bool(const StoredMessage&)>& keep,
                    const std::string& next_path);
  // The caller's own application or client named by the call's id; nullptr when none.
  Application* ownApplication(const Call& call);
  ClientEntry* ownClient(const Call& call);
  User* userById(std::string_view id);
  bool ownsMessage(const User& user, const StoredMessage& message) const;
  bool nameTaken(std::string_view name, std::uint64_t except_id) const;
  std::size_t adminCount() const;
  void forgetApplication(std::uint64_t id);
  std::string freshToken();

  Settings settings_;
  std::string first_token_;
  std::mutex mutex_;
  // By id, so listings come in the order things were made and references stay put.
  std::map<std::uint64_t, User> users_;
  std::map<std::uint64_t, Application> applications_;
  std::map<std::uint64_t, ClientEntry> clients_;
  std::map<std::uint64_t, StoredMessage> messages_;
  std::uint64_t next_user_id_ = 1;
  std::uint64_t next_application_id_ = 1;
  std::uint64_t next_client_id_ = 1;
  std::uint64_t next_message_id_ = 1;
  std::function<void(const std::string&)> publish_;
  std::vector<Exchange> recorded_;
  int requests_seen_ = 0;  // the inspection routes aside
};

// The Error body the server answers with: {"error":..,"errorCode":..,"errorDescription":..}.
Reply ErrorReply(int status, const std::string& description);

// "Not Found" for 404 and so on; "Unknown Status" for codes without a phrase here.
std::string ReasonPhrase(int status);

}  // namespace clarid::testserver
