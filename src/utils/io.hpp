// The world a command runs in: its streams, environment, terminal, clock and HTTP client. main()
// wires the real ones; tests wire buffers, a fake terminal and a ticker they step.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utils/text_stream.hpp"

namespace clarid {

namespace http {
class HttpClient;
}

// Makes the HTTP client of each root client a command builds: a fresh one with default
// settings when the program runs, a fake in tests.
using HttpClientMaker = std::function<std::shared_ptr<http::HttpClient>()>;

// What standard input is connected to.
enum class InputKind { kPipe, kRegularFile, kTerminal, kOther, kUnknown };

class Terminal {
 public:
  virtual ~Terminal() = default;
  virtual InputKind StdinKind() const = 0;
  // Reads one line from the terminal with echo off; nullopt when standard input is
  // not a terminal or the input ends before any byte.
  virtual std::optional<std::string> ReadSecretLine() = 0;
};

// What the password database says about the effective user, as far as its home goes.
struct UserEntry {
  unsigned long uid = 0;
  std::optional<std::string> home;  // nullopt: the database has no entry for the user
  std::string failure;              // why the lookup could not answer; empty when it did
};

// The program's real lookup (getpwuid_r) and its real wait.
UserEntry LookUpEffectiveUser();
void SleepFor(std::chrono::milliseconds duration);
// The process's environment, one NAME=value entry each, in its order.
std::vector<std::string> ProcessEnvironment();
// The columns of the terminal that standard output shows on; nullopt when it is no
// terminal (a pipe, a file).
std::optional<std::size_t> StandardOutputWidth();

// The spinner's clock: waits up to one redraw interval for `ready`, returns whether it is.
class Ticker {
 public:
  virtual ~Ticker() = default;
  virtual bool WaitFor(std::chrono::milliseconds interval, const std::function<bool()>& ready,
                       const std::function<void(const std::function<void()>&)>& on_change) = 0;
};

struct Io {
  TextInput& in;
  TextOutput& out;
  TextOutput& err;
  Terminal& term;
  Ticker& ticker;
  std::function<std::optional<std::string>(std::string_view)> getenv;
  // Ends the process with the status (flushing the streams first); in tests it throws.
  std::function<void(int)> exit;
  // The home folder's last resort when HOME is not set.
  std::function<UserEntry()> user_entry = LookUpEffectiveUser;
  // The pause between two attempts of a push; tests shorten it.
  std::function<void(std::chrono::milliseconds)> wait = SleepFor;
  // main() wires the library's default client; left empty, asking it for one throws.
  HttpClientMaker new_http_client = {};
  // The terminal's width when standard output is one, so that tables are cut to the
  // screen only there; left empty, output is taken for a pipe.
  std::function<std::optional<std::size_t>()> output_width = {};
  // The whole environment, one NAME=value entry each, that the programs a command starts
  // inherit; the one getenv reads.
  std::function<std::vector<std::string>()> environment = ProcessEnvironment;
};

}  // namespace clarid
