// The test server's memory and its routing: one request in, one reply out, no network.
// Everything the server knows (its user, its applications, the messages it received and
// every request it saw) lives here, behind one lock, for as long as the process runs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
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
};

struct Settings {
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
  struct Application {
    std::uint64_t id;
    std::string token;
    std::string name;
    std::string description;
    std::string image = "image/default.png";
  };

  Reply route(const Exchange& request, const std::string& path, const std::string& query);
  Reply createMessage(const Exchange& request);
  Reply listMessages(const Exchange& request, const std::string& query);
  Reply currentUser(const Exchange& request);
  Reply createApplication(const Exchange& request);
  Reply uploadImage(const Exchange& request, std::string_view id);
  static Reply applicationReply(const Application& app);
  Reply createClient(const Exchange& request);
  Reply streamUpgrade(const Exchange& request) const;
  Reply recordedRequests() const;
  Reply versionInfo() const;

  const Application* applicationOf(const Exchange& request) const;
  bool hasClientToken(const Exchange& request) const;
  bool hasUserCredentials(const Exchange& request) const;
  std::string freshToken();

  Settings settings_;
  std::string first_token_;
  std::mutex mutex_;
  std::vector<Application> applications_;
  struct ClientEntry {
    std::uint64_t id;
    std::string token;
    std::string name;
  };
  std::vector<ClientEntry> clients_;
  std::function<void(const std::string&)> publish_;
  std::vector<StoredMessage> messages_;
  std::vector<Exchange> recorded_;
  std::uint64_t next_message_id_ = 1;
  int requests_seen_ = 0;  // the inspection routes aside
};

// The Error body the server answers with: {"error":..,"errorCode":..,"errorDescription":..}.
Reply ErrorReply(int status, const std::string& description);

// "Not Found" for 404 and so on; "Unknown Status" for codes without a phrase here.
std::string ReasonPhrase(int status);

}  // namespace clarid::testserver
