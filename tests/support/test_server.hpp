// Starts clarid-testserver for one test and stops it with the test: the server lives as
// long as the pipe on its standard input, so even a crashed test leaves no server behind.
// Link the CMake target clarid_testserver_fixture to get the server's path.
#pragma once

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/json.hpp>

#include "support/closed_port.hpp"
#include "support/recorded_request.hpp"

extern char** environ;

namespace clarid::testsupport {

struct HttpAnswer {
  int status = 0;
  std::string body;
};

class TestServer {
 public:
  // Starts the server with these flags (--stdin-lifetime is added) and waits, at most ten
  // seconds, for its "listening HOST:PORT token TOKEN[ client CLIENTTOKEN]" line. Throws when it
  // does not come up.
  explicit TestServer(std::vector<std::string> flags = {}) { start(std::move(flags)); }
  ~TestServer() { stop(); }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  // "127.0.0.1:PORT", or "[::1]:PORT" when started with --host ::1.
  const std::string& HostPort() const { return host_port_; }
  std::string Url() const { return "http://" + host_port_; }
  unsigned short Port() const { return port_; }
  // The token of the application the server starts with.
  const std::string& Token() const { return token_; }
  // The client token given with --client-token; empty without it.
  const std::string& ClientToken() const { return client_token_; }
  pid_t Pid() const { return pid_; }

  // One request on a fresh connection, answered in at most ten seconds.
  HttpAnswer Request(const std::string& method, const std::string& target,
                     const std::vector<std::pair<std::string, std::string>>& headers = {},
                     const std::string& body = "") const {
    std::string request =
        method + " " + target + " HTTP/1.1\r\nHost: " + host_port_ + "\r\nConnection: close\r\n";
    for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
    if (!body.empty() || method == "POST") {
      request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    request += "\r\n" + body;
    return parseAnswer(exchange(request));
  }

  // Every request the server received so far, oldest first (its inspection routes aside).
  std::vector<RecordedRequest> Requests() const {
    HttpAnswer answer = Request("GET", "/_requests");
    if (answer.status != 200) throw std::runtime_error("GET /_requests: " + answer.body);
    boost::json::parse_options options;
    options.allow_invalid_utf8 = true;  // bodies are recorded byte for byte
    boost::json::value list = boost::json::parse(answer.body, {}, options);
    std::vector<RecordedRequest> requests;
    for (const auto& item : list.as_array()) {
      const auto& entry = item.as_object();
      RecordedRequest request{std::string(entry.at("method").as_string()),
                              std::string(entry.at("target").as_string()),
                              {},
                              std::string(entry.at("body").as_string())};
      for (const auto& header : entry.at("headers").as_array()) {
        request.headers.emplace_back(std::string(header.as_array().at(0).as_string()),
                                     std::string(header.as_array().at(1).as_string()));
      }
      requests.push_back(std::move(request));
    }
    return requests;
  }

 private:
  void start(std::vector<std::string> flags) {
    int to_server[2];
    int from_server[2];
    if (::pipe2(to_server, O_CLOEXEC) != 0 || ::pipe2(from_server, O_CLOEXEC) != 0) {
      throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    flags.insert(flags.begin(), {CLARID_TESTSERVER_PATH, "--stdin-lifetime"});
    std::vector<char*> argv;
    for (auto& flag : flags) argv.push_back(flag.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_server[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_server[1], STDOUT_FILENO);
    int spawned =
        posix_spawn(&pid_, CLARID_TESTSERVER_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(to_server[0]);
    ::close(from_server[1]);
    stdin_fd_ = to_server[1];
    stdout_fd_ = from_server[0];
    if (spawned != 0) {
      pid_ = -1;
      stop();
      throw std::runtime_error(std::string("cannot start the test server: ") +
                               std::strerror(spawned));
    }
    std::string line = readFirstLine();
    // listening HOST:PORT token TOKEN
    constexpr std::string_view kListening = "listening ";
    auto token_at = line.find(" token ");
    auto colon = line.rfind(':', token_at);
    if (!line.starts_with(kListening) || token_at == std::string::npos ||
        colon == std::string::npos) {
      stop();
      throw std::runtime_error("the test server did not start: '" + line + "'");
    }
    host_port_ = line.substr(kListening.size(), token_at - kListening.size());
    port_ = static_cast<unsigned short>(std::stoi(line.substr(colon + 1, token_at - colon - 1)));
    token_ = line.substr(token_at + 7);
    // "... token TOKEN client CLIENTTOKEN" when started with --client-token
    if (auto client_at = token_.find(" client "); client_at != std::string::npos) {
      client_token_ = token_.substr(client_at + 8);
      token_.resize(client_at);
    }
  }

  std::string readFirstLine() {
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd ready{stdout_fd_, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      char c;
      ssize_t n = ::read(stdout_fd_, &c, 1);
      if (n <= 0) break;
      if (c == '\n') return line;
      line.push_back(c);
    }
    return line;
  }

  // Closing its standard input ends the server; a server that does not end in five
  // seconds is killed.
  void stop() {
    if (stdin_fd_ >= 0) ::close(stdin_fd_);
    stdin_fd_ = -1;
    if (pid_ > 0) {
      int status = 0;
      bool ended = false;
      for (int i = 0; i < 500 && !ended; ++i) {
        pid_t waited = ::waitpid(pid_, &status, WNOHANG);
        ended = waited == pid_ || (waited < 0 && errno == ECHILD);
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (!ended) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
      }
      pid_ = -1;
    }
    if (stdout_fd_ >= 0) ::close(stdout_fd_);
    stdout_fd_ = -1;
  }

  std::string exchange(const std::string& request) const {
    bool v6 = host_port_.starts_with("[");
    int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    int connected = -1;
    if (v6) {
      sockaddr_in6 address{};
      address.sin6_family = AF_INET6;
      address.sin6_port = htons(port_);
      address.sin6_addr = in6addr_loopback;
      connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } else {
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(port_);
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    if (connected != 0 || ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
                              static_cast<ssize_t>(request.size())) {
      ::close(fd);
      throw std::runtime_error("cannot reach the test server at " + host_port_);
    }
    std::string answer;
    char chunk[4096];
    ssize_t n;
    while ((n = ::recv(fd, chunk, sizeof chunk, 0)) > 0) answer.append(chunk, n);
    ::close(fd);
    return answer;
  }

  static HttpAnswer parseAnswer(const std::string& raw) {
    auto head_end = raw.find("\r\n\r\n");
    if (!raw.starts_with("HTTP/1.1 ") || head_end == std::string::npos) {
      throw std::runtime_error("not an HTTP answer: '" + raw + "'");
    }
    return HttpAnswer{std::stoi(raw.substr(9, 3)), raw.substr(head_end + 4)};
  }

  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
  std::string host_port_;
  unsigned short port_ = 0;
  std::string token_;
  std::string client_token_;
};

}  // namespace clarid::testsupport
