// The watcher's figures on loopback: how long after a push returns its line appears on
// the standard output of `clarid watch`, how many messages per second one watcher takes,
// how its resident memory grows from the first 1,000 messages to the last of many, and
// what it costs while idle with only the server's pings coming. Starts the test server
// and the watcher itself (its command line, nothing of its insides), pushes through the
// library, reads the watcher's memory and CPU time from /proc.
//
//   clarid-watch-bench --server build/clarid-testserver --clarid build/clarid [-n 10000]
//                      [-m 20000] [-t 4] [-r 100000] [-i 60] [-p 1000]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <clarid/model/message.hpp>
#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/clarid/factory.hpp>
#include <clarid/restclient/clarid/url.hpp>
#include <clarid/restclient/client/message/create_message_parameters.hpp>
#include <clarid/restclient/http/http_client.hpp>

// run starts the test server, reads its address and token from its first line of output, and
// starts the watcher with its output on a pipe. A reader thread passes that pipe to LineClock,
// which notes when each numbered line came in, while the main thread pushes messages and waits for
// their numbers. The "#N" at the end of a text is the only link between a push and its line, so
// numbers run on without a repeat from the latency phase into the throughput phase. At the end the
// watcher has to stop first, then the reader thread, then the server.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kUsage =
    "usage: clarid-watch-bench --server TESTSERVER --clarid PROGRAM [-n LATENCY_MESSAGES]\n"
    "                          [-m THROUGHPUT_MESSAGES] [-t PUSH_THREADS]\n"
    "                          [-r MEMORY_MESSAGES] [-i IDLE_SECONDS] [-p PING_MS]\n";
// Given to both the test server and the watcher, so the two agree without the token being read
// back.
constexpr std::string_view kClientToken = "CbenchWatchTok0";

struct Options {
  std::string server;
  std::string clarid;
  std::size_t latency_messages = 10000;
  std::size_t throughput_messages = 20000;
  unsigned threads = 4;
  std::size_t memory_messages = 100000;  // in all, for the memory after them
  unsigned idle_seconds = 60;
  unsigned ping_ms = 1000;  // the server's pings of the stream
};

// Zero is accepted here because record uses it for message numbers, which start at 0; the counts
// on the command line go through parsePositive.
template <class Number>
bool parseNumber(std::string_view text, Number& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

template <class Number>
bool parsePositive(std::string_view text, Number& out) {
  return parseNumber(text, out) && out > 0;
}

std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    const std::string_view value = argv[i + 1];
    bool ok = true;
    if (flag == "--server") {
      options.server = value;
    } else if (flag == "--clarid") {
      options.clarid = value;
    } else if (flag == "-n") {
      ok = parsePositive(value, options.latency_messages);
    } else if (flag == "-m") {
      ok = parsePositive(value, options.throughput_messages);
    } else if (flag == "-t") {
      ok = parsePositive(value, options.threads);
    } else if (flag == "-r") {
      ok = parsePositive(value, options.memory_messages);
    } else if (flag == "-i") {
      ok = parseNumber(value, options.idle_seconds);
    } else if (flag == "-p") {
      ok = parsePositive(value, options.ping_ms);
    } else {
      ok = false;
    }
    if (!ok) return std::nullopt;
  }
  if (argc % 2 == 0 || options.server.empty() || options.clarid.empty()) return std::nullopt;
  return options;
}

// A child with pipes on the chosen standard streams.
struct Child {
  pid_t pid = -1;
  int in = -1;   // write end of its standard input, or -1
  int out = -1;  // read end of its standard output, or -1
};

// argv[0] has to be a path, since posix_spawn does not search PATH. If a pipe or the spawn fails,
// the pid stays -1. argv is taken by value because the argument array needs pointers to writable
// characters.
Child start(std::vector<std::string> argv, bool pipe_in, bool pipe_out) {
  int in_pipe[2] = {-1, -1};
  int out_pipe[2] = {-1, -1};
  // Close-on-exec keeps one child from inheriting the pipe ends of the other. Otherwise the
  // watcher would hold the server's input open, and closing it here would not reach the server as
  // end of input. The copies made by dup2 do not carry the flag, so the child keeps its own
  // streams.
  if ((pipe_in && ::pipe2(in_pipe, O_CLOEXEC) != 0) ||
      (pipe_out && ::pipe2(out_pipe, O_CLOEXEC) != 0)) {
    return {};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (pipe_in) posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
  if (pipe_out) posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  std::vector<char*> args;
  for (auto& word : argv) args.push_back(word.data());
  args.push_back(nullptr);
  Child child;
  if (posix_spawn(&child.pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    child.pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  // The child's ends are closed in this process. An output write end left open here would keep the
  // reader from seeing end of file after the child is gone.
  if (pipe_in) ::close(in_pipe[0]);
  if (pipe_out) ::close(out_pipe[1]);
  child.in = in_pipe[1];
  child.out = out_pipe[0];
  return child;
}

// Reads byte by byte so that nothing after the newline is taken from the pipe. End of file or an
// error returns what has come so far, perhaps an empty line.
std::string readLine(int fd) {
  std::string line;
  char c;
  while (::read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
  return line;
}

// The watcher's lines as they arrive: the time each "#N" at a line's end was read.
class LineClock {
 public:
  // One slot per message number. WaitFor indexes without a check, so its number must be below
  // slots.
  explicit LineClock(std::size_t slots) : arrived_(slots) {}

  void ReadAll(int fd) {
    std::string pending;
    char chunk[65536];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0) {
      // Taken right after the read, before the lines are split, so the time spent here does not
      // count as delay. Lines that came in one chunk share this time.
      const auto now = Clock::now();
      pending.append(chunk, static_cast<std::size_t>(n));
      std::size_t start = 0;
      for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos;
           start = end + 1) {
        record(std::string_view(pending).substr(start, end - start), now);
      }
      // Keeps an unfinished line for the next chunk: "a #1\nb #" records 1 and leaves "b #", and a
      // following "2\n" completes it as 2.
      pending.erase(0, start);
    }
  }

  // Waits up to ten seconds for line N.
  std::optional<Clock::time_point> WaitFor(std::size_t number) {
    std::unique_lock lock(mutex_);
    // The condition is tested before waiting, so a line that came earlier returns at once. After
    // the time limit the result is nullopt.
    if (!changed_.wait_for(lock, std::chrono::seconds(10),
                           [&] { return arrived_[number].has_value(); })) {
      return std::nullopt;
    }
    return arrived_[number];
  }

  bool WaitForProbe(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // probed_ is not reset, so after the first probe has been seen this returns true at once.
    return changed_.wait_for(lock, limit, [&] { return probed_; });
  }

 private:
  void record(std::string_view line, Clock::time_point when) {
    // Only what follows the last # matters, so the watcher may print what it likes in front:
    // "latency #17" fills slot 17. A line without a #, with other text after the digits or with a
    // number beyond the slots fills none.
    const auto hash = line.rfind('#');
    if (hash == std::string_view::npos) return;
    std::size_t number = 0;
    std::lock_guard lock(mutex_);
    if (line.substr(hash) == "#probe") {
      probed_ = true;
    } else if (parseNumber(line.substr(hash + 1), number) && number < arrived_.size()) {
      arrived_[number] = when;
    }
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::optional<Clock::time_point>> arrived_;
  bool probed_ = false;
};

// Holds one root client and one token writer for all its pushes. A failed push is printed and
// returned as false, and it is not tried again.
class Pusher {
 public:
  Pusher(const clarid::URL& url, std::string token)
      : root_(clarid::NewClient(url, clarid::http::MakeHttpClient())),
        auth_(clarid::auth::TokenAuth(std::move(token))) {}

  bool Push(const std::string& text) const {
    auto message = std::make_shared<clarid::model::Message>();
    message->Message = text;
    auto params = clarid::client::message::NewCreateMessageParams();
    params.WithBody(message);
    auto created = root_->Message->CreateMessage(&params, auth_);
    if (!created) std::fprintf(stderr, "push: %s\n", created.error().Error().c_str());
    return created.has_value();
  }

 private:
  std::shared_ptr<clarid::client::ClaridREST> root_;
  std::shared_ptr<const clarid::auth::AuthInfoWriter> auth_;
};

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Sorts its own copy and rounds to the nearest position: for 10000 values, 0.5 picks index 5000
// and 0.99 picks index 9899. The list must not be empty, which parsePositive ensures for the
// latency count.
double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

// What /proc tells of a running process, summed over its threads.
struct ProcessUse {
  long rss_kib = 0;                // VmRSS
  long long cpu_ns = 0;            // time on a processor (schedstat)
  long long context_switches = 0;  // voluntary and not: each wake-up is one
};

ProcessUse useOf(pid_t pid) {
  ProcessUse use;
  const std::string root = "/proc/" + std::to_string(pid);
  std::ifstream status(root + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) use.rss_kib = std::stol(line.substr(6));
  }
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator(root + "/task", ec)) {
    std::ifstream schedstat(task.path() / "schedstat");
    long long on_cpu = 0;
    if (schedstat >> on_cpu) use.cpu_ns += on_cpu;
    std::ifstream task_status(task.path() / "status");
    for (std::string line; std::getline(task_status, line);) {
      if (line.starts_with("voluntary_ctxt_switches:") ||
          line.starts_with("nonvoluntary_ctxt_switches:")) {
        use.context_switches += std::stoll(line.substr(line.find(':') + 1));
      }
    }
  }
  return use;
}

// Pushes messages first..last-1 ("load #N") from the threads, one root client each, as
// fast as they go; false when the watcher misses one. Sets when pushing ended and when
// the last line came.
bool pushAndWait(const clarid::URL& url, const std::string& token, unsigned threads,
                 std::size_t first, std::size_t last, LineClock& lines, Clock::time_point& pushed,
                 Clock::time_point& arrived_last) {
  std::atomic<std::size_t> next{first};
  std::vector<std::thread> pushers;
  for (unsigned t = 0; t < threads; ++t) {
    pushers.emplace_back([&] {
      Pusher own(url, token);
      for (std::size_t i; (i = next++) < last;) own.Push("load #" + std::to_string(i));
    });
  }
  for (auto& thread : pushers) thread.join();
  pushed = Clock::now();
  arrived_last = pushed;
  for (std::size_t i = first; i < last; ++i) {
    const auto arrived = lines.WaitFor(i);
    if (!arrived) return false;
    arrived_last = std::max(arrived_last, *arrived);
  }
  return true;
}

// The phases, one after the other on one watcher; false when the watcher missed a message.
bool measure(const Options& options, pid_t watcher, const clarid::URL& url,
             const std::string& token, LineClock& lines) {
  Pusher pusher(url, token);
  // Ready once a probe comes through; until then probes may go unseen.
  bool ready = false;
  for (int i = 0; i < 500 && !ready; ++i) {
    ready = pusher.Push("#probe") && lines.WaitForProbe(std::chrono::milliseconds(20));
  }
  if (!ready) return false;

  const std::size_t early = std::min<std::size_t>(1000, options.latency_messages);
  ProcessUse after_early;
  std::vector<double> from_return, from_send;
  for (std::size_t i = 0; i < options.latency_messages; ++i) {
    const auto sent = Clock::now();
    if (!pusher.Push("latency #" + std::to_string(i))) return false;
    const auto returned = Clock::now();
    const auto arrived = lines.WaitFor(i);
    if (!arrived) return false;
    from_return.push_back(millis(*arrived - returned));
    from_send.push_back(millis(*arrived - sent));
    if (i + 1 == early) after_early = useOf(watcher);
  }
  std::printf(
      "push returned -> watcher's line, %zu messages one at a time: median %.3f ms, p99 "
      "%.3f ms (push sent -> line: median %.3f ms, p99 %.3f ms)\n",
      from_return.size(), percentile(from_return, 0.5), percentile(from_return, 0.99),
      percentile(from_send, 0.5), percentile(from_send, 0.99));

  const std::size_t loaded = options.latency_messages + options.throughput_messages;
  const auto pushing = Clock::now();
  Clock::time_point pushed, last;
  if (!pushAndWait(url, token, options.threads, options.latency_messages, loaded, lines, pushed,
                   last)) {
    return false;
  }
  const double n = static_cast<double>(options.throughput_messages);
  std::printf(
      "one watcher, %zu messages pushed by %u threads: received %.0f msg/s (pushed %.0f "
      "msg/s)\n",
      options.throughput_messages, options.threads, n / (millis(last - pushing) / 1000),
      n / (millis(pushed - pushing) / 1000));

  const std::size_t all = std::max(loaded, options.memory_messages);
  if (!pushAndWait(url, token, options.threads, loaded, all, lines, pushed, last)) return false;
  const ProcessUse after_all = useOf(watcher);
  std::printf(
      "the watcher's resident memory: %ld KiB after %zu messages, %ld KiB after %zu (grown "
      "%ld KiB)\n",
      after_early.rss_kib, early, after_all.rss_kib, all, after_all.rss_kib - after_early.rss_kib);

  if (options.idle_seconds > 0) {
    const ProcessUse before = useOf(watcher);
    std::this_thread::sleep_for(std::chrono::seconds(options.idle_seconds));
    const ProcessUse after = useOf(watcher);
    const double pings = options.idle_seconds * 1000.0 / options.ping_ms;
    const double cpu_us = static_cast<double>(after.cpu_ns - before.cpu_ns) / 1e3;
    const auto wakes = static_cast<double>(after.context_switches - before.context_switches);
    std::printf(
        "the watcher idle for %u s, a ping every %u ms (%.0f pings): CPU %.1f us (%.1f us a "
        "ping), %.0f wake-ups (%.2f a ping)\n",
        options.idle_seconds, options.ping_ms, pings, cpu_us, cpu_us / pings, wakes, wakes / pings);
  }
  return true;
}

int run(const Options& options) {
  Child server = start({options.server, "--stdin-lifetime", "--client-token",
                        std::string(kClientToken), "--ping-ms", std::to_string(options.ping_ms)},
                       true, true);
  if (server.pid < 0) return std::fprintf(stderr, "cannot start %s\n", options.server.c_str()), 1;
  // listening HOST:PORT token TOKEN client CLIENTTOKEN
  char address[128] = {}, token[128] = {};
  const std::string first = readLine(server.out);
  if (std::sscanf(first.c_str(), "listening %127s token %127s", address, token) != 2) {
    return std::fprintf(stderr, "the test server did not start: %s\n", first.c_str()), 1;
  }
  const std::string url = std::string("http://") + address;
  auto parsed = clarid::ParseURLReference(url);
  if (!parsed) return 1;
  const std::size_t slots =
      std::max(options.latency_messages + options.throughput_messages, options.memory_messages);

  Child watcher = start(
      {options.clarid, "watch", "--url", url, "--token", std::string(kClientToken)}, false, true);
  LineClock lines(slots);
  std::thread reader([&] { lines.ReadAll(watcher.out); });
  int status = measure(options, watcher.pid, *parsed, token, lines) ? 0 : 1;
  if (status != 0) std::fprintf(stderr, "the watcher missed a message\n");
  ::kill(watcher.pid, SIGTERM);
  int watch_status = 0;
  rusage usage{};
  ::wait4(watcher.pid, &watch_status, 0, &usage);
  if (status == 0) {
    const double cpu_us = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
                          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    std::printf("the watcher's CPU time (user + system, start-up included): %.1f us a message\n",
                cpu_us / static_cast<double>(slots));
  }
  if (!WIFEXITED(watch_status) || WEXITSTATUS(watch_status) != 0) {
    std::fprintf(stderr, "the watcher did not end with status 0 on SIGTERM\n");
    status = 1;
  }
  reader.join();
  ::close(watcher.out);
  ::close(server.in);
  ::waitpid(server.pid, nullptr, 0);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parseOptions(argc, argv);
  if (!options) {
    std::fputs(kUsage.data(), stderr);
    return 2;
  }
  return run(*options);
}
