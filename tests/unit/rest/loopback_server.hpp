// A small HTTP/1.1 server on 127.0.0.1 for the REST client's tests against the real
// HTTP client: it records each request, answers with the test's handler, keeps
// connections alive and counts how many it accepted.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace clarid::testing {

struct ReceivedRequest {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

struct Reply {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
};

class LoopbackServer {
 public:
  using Handler = std::function<Reply(const ReceivedRequest&)>;

  explicit LoopbackServer(Handler handler);
  ~LoopbackServer();

  // "127.0.0.1:port"
  std::string Host() const;
  int Connections() const { return connections_; }
  std::vector<ReceivedRequest> Requests() const;

 private:
  struct State;
  void Accept();
  void Serve(int fd);

  std::shared_ptr<State> state_;
  Handler handler_;
  std::atomic<int> connections_{0};
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<ReceivedRequest> requests_;
  std::vector<int> open_fds_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace clarid::testing
