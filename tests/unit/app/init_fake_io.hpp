// An Io for running the init wizard in process: string streams, a terminal whose
// secret line the test sets, a ticker that never waits, and an exit that throws.
#pragma once

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "utils/io.hpp"

namespace clarid::testing {

struct ExitCalled {
  int status;
};

class ScriptedTerminal : public Terminal {
 public:
  InputKind StdinKind() const override { return kind; }
  std::optional<std::string> ReadSecretLine() override {
    ++secret_reads;
    return secret;
  }
  InputKind kind = InputKind::Pipe;
  std::optional<std::string> secret;
  int secret_reads = 0;
};

// Waits for the worker's report however long it takes, so a spinner draws no frame and
// the screen of a test does not depend on the speed of the machine.
class ImmediateTicker : public Ticker {
 public:
  bool WaitFor(std::chrono::milliseconds, const std::function<bool()>& ready,
               const std::function<void(const std::function<void()>&)>&) override {
    while (!ready()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
};

struct FakeIo {
  explicit FakeIo(std::string input) : in(std::move(input)) {}
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  ScriptedTerminal term;
  ImmediateTicker ticker;
  std::map<std::string, std::string> env{{"HOME", "/home/tester"}, {"USER", "tester"}};
  Io io{in,
        out,
        err,
        term,
        ticker,
        [this](std::string_view name) -> std::optional<std::string> {
          auto found = env.find(std::string(name));
          if (found == env.end()) return std::nullopt;
          return found->second;
        },
        [](int status) { throw ExitCalled{status}; }};
};

}  // namespace clarid::testing
