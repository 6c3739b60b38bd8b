// A world for running commands in process: string streams, a terminal of a chosen
// kind, a ticker whose time the test steps, and an exit that throws its status.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "utils/io.hpp"

namespace clarid::testsupport {

struct ExitStatus {
  int status;
};

// Standard input of the chosen kind, and a secret line the test sets.
class FakeTerminal : public Terminal {
 public:
  explicit FakeTerminal(InputKind kind) : kind(kind) {}
  InputKind StdinKind() const override { return kind; }
  std::optional<std::string> ReadSecretLine() override {
    ++secret_reads;
    return secret;
  }
  InputKind kind;
  std::optional<std::string> secret;  // nullopt: standard input is not a terminal
  int secret_reads = 0;
};

// Time passes only while the spinner waits. A worker sleeps with Sleep(); the ticker
// wakes it when the stepped time reaches its wake-up time, so every wait is decided
// the same way on every run and no test sleeps for real.
class SteppedTicker : public Ticker {
 public:
  using ms = std::chrono::milliseconds;

  void Sleep(ms delay) {
    std::unique_lock lock(mutex_);
    const ms until = now_ + delay;
    wake_at_ = until;
    changed_.notify_all();
    changed_.wait(lock, [&] { return now_ >= until; });
  }

  bool WaitFor(ms interval, const std::function<bool()>& ready,
               const std::function<void(const std::function<void()>&)>& on_change) override {
    on_change([this] {
      std::lock_guard lock(mutex_);
      changed_.notify_all();
    });
    const bool is_ready = Step(interval, ready);
    on_change({});
    return is_ready;
  }

  ms Now() {
    std::lock_guard lock(mutex_);
    return now_;
  }

 private:
  bool Step(ms interval, const std::function<bool()>& ready) {
    std::unique_lock lock(mutex_);
    const ms deadline = now_ + interval;
    while (true) {
      // Until the worker has reported or gone to sleep, nothing is decided.
      changed_.wait(lock, [&] { return ready() || wake_at_.has_value(); });
      if (ready()) return true;
      if (*wake_at_ > deadline) {
        now_ = deadline;
        return false;
      }
      now_ = *wake_at_;
      wake_at_.reset();
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  ms now_{0};
  std::optional<ms> wake_at_;
};

// The environment of a user with a home folder, for the commands that look there.
inline const std::map<std::string, std::string> kTesterEnvironment{{"HOME", "/home/tester"},
                                                                   {"USER", "tester"}};

struct FakeWorld {
  explicit FakeWorld(std::string input = "", InputKind kind = InputKind::kPipe)
      : in(std::move(input)), term(kind) {}
  FakeWorld(std::map<std::string, std::string> environment, std::string input)
      : in(std::move(input)), term(InputKind::kPipe), env(std::move(environment)) {}

  StringInput in;
  StringOutput out;
  StringOutput err;
  FakeTerminal term;
  SteppedTicker ticker;
  std::map<std::string, std::string> env;
  Io io{.in = in,
        .out = out,
        .err = err,
        .term = term,
        .ticker = ticker,
        .getenv = [this](std::string_view name) -> std::optional<std::string> {
          auto found = env.find(std::string(name));
          if (found == env.end()) return std::nullopt;
          return found->second;
        },
        .exit = [](int status) { throw ExitStatus{status}; },
        .environment =
            [this] {
              std::vector<std::string> entries;
              for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
              return entries;
            }};
};

}  // namespace clarid::testsupport
