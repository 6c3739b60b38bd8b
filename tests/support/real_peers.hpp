// Independently written peers on loopback for the tests that must meet them as users do:
// nginx as a reverse proxy and tinyproxy as a forward proxy. Each runs in the foreground
// as a child of the test, in a temporary folder of its own (configuration, logs, temp
// files), on free ports, as whichever user runs the test; it is stopped by its process id
// when the object goes. Ok() tells whether it came up; Problem() says why not.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/closed_port.hpp"

extern char** environ;

namespace clarid::testsupport {

inline bool ListensOnLoopback(unsigned short port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return up;
}

inline std::string FileText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One program started from a folder of its own and stopped by its process id.
class PeerProgram {
 public:
  explicit PeerProgram(const std::string& name) {
    std::string pattern = "/tmp/clarid-" + name + "-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
  }
  ~PeerProgram() {
    Stop();
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  PeerProgram(const PeerProgram&) = delete;
  PeerProgram& operator=(const PeerProgram&) = delete;

  const std::string& Dir() const { return dir_; }

  // Starts `argv` (the program found on PATH) with its output in Dir()/output, and waits
  // at most five seconds for every port to listen.
  void Start(const std::vector<std::string>& argv, const std::vector<unsigned short>& ports) {
    if (dir_.empty()) return fail("no temporary folder");
    if (std::system(("command -v " + argv[0] + " >/dev/null 2>&1").c_str()) != 0) {
      return fail(argv[0] + " is not installed (scripts/install-deps.sh test)");
    }
    std::vector<char*> words;
    for (const auto& word : argv) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = dir_ + "/output";
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned = posix_spawnp(&pid_, words[0], &actions, nullptr, words.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      pid_ = -1;
      return fail("could not start " + argv[0]);
    }
    for (unsigned short port : ports) {
      for (int i = 0; i < 500 && !ListensOnLoopback(port); ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
          pid_ = -1;
          return fail(argv[0] + " ended: " + FileText(output));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (!ListensOnLoopback(port)) return fail(argv[0] + " does not listen: " + FileText(output));
    }
  }

  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 500; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  bool Ok() const { return problem_.empty() && pid_ > 0; }
  const std::string& Problem() const { return problem_; }

 private:
  void fail(std::string problem) { problem_ = std::move(problem); }

  std::string dir_;
  pid_t pid_ = -1;
  std::string problem_;
};

// nginx with the server blocks given, in one process. "{dir}" in them stands for its folder;
// the echo module is loaded for answers paced by echo_sleep.
class Nginx {
 public:
  Nginx(const std::string& servers, const std::vector<unsigned short>& ports) : program_("nginx") {
    const std::string& dir = program_.Dir();
    std::string block = servers;
    for (auto at = block.find("{dir}"); at != std::string::npos; at = block.find("{dir}", at)) {
      block.replace(at, 5, dir);
    }
    std::ofstream(dir + "/nginx.conf")
        << "load_module /usr/lib/nginx/modules/ngx_http_echo_module.so;\n"
        << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
        << "pid " << dir << "/nginx.pid;\nerror_log " << dir << "/error.log info;\n"
        << "events { worker_connections 256; }\nhttp {\n  access_log off;\n"
        << "  client_body_temp_path " << dir << "/body;\n  proxy_temp_path " << dir
        << "/proxy;\n  fastcgi_temp_path " << dir << "/fastcgi;\n  uwsgi_temp_path " << dir
        << "/uwsgi;\n  scgi_temp_path " << dir << "/scgi;\n"
        << block << "\n}\n";
    program_.Start({"nginx", "-e", dir + "/error.log", "-p", dir, "-c", dir + "/nginx.conf"},
                   ports);
  }

  bool Ok() const { return program_.Ok(); }
  std::string Problem() const {
    return program_.Problem() + FileText(program_.Dir() + "/error.log");
  }
  const std::string& Dir() const { return program_.Dir(); }

 private:
  PeerProgram program_;
};

// tinyproxy on a free port, with proxy authentication when a user is given; its log
// holds the requests it got.
class Tinyproxy {
 public:
  explicit Tinyproxy(const std::string& user = "", const std::string& password = "")
      : program_("tinyproxy"), port_(ClosedLoopbackPort()) {
    const std::string& dir = program_.Dir();
    std::ofstream config(dir + "/tinyproxy.conf");
    config << "Port " << port_ << "\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 30\n"
           << "LogFile \"" << dir << "/log\"\nLogLevel Info\nPidFile \"" << dir << "/pid\"\n"
           << "MaxClients 16\n";
    if (!user.empty()) config << "BasicAuth " << user << " " << password << "\n";
    config.close();
    program_.Start({"tinyproxy", "-d", "-c", dir + "/tinyproxy.conf"}, {port_});
  }

  bool Ok() const { return program_.Ok(); }
  const std::string& Problem() const { return program_.Problem(); }
  unsigned short Port() const { return port_; }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string Log() const { return FileText(program_.Dir() + "/log"); }

 private:
  PeerProgram program_;
  unsigned short port_;
};

}  // namespace clarid::testsupport
