// The world a command runs in: its streams, environment, terminal and clock. main()
// wires the real ones; tests wire buffers, a fake terminal and a ticker they step.
#pragma once

#include <chrono>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace clarid {

// What standard input is connected to.
enum class InputKind { Pipe, RegularFile, Terminal, Other, Unknown };

class Terminal {
 public:
  virtual ~Terminal() = default;
  virtual InputKind StdinKind() const = 0;
  // Reads one line from the terminal with echo off; nullopt when standard input is
  // not a terminal or the input ends before any byte.
  virtual std::optional<std::string> ReadSecretLine() = 0;
};

// The spinner's clock: waits up to one redraw interval for `ready`, returns whether it is.
class Ticker {
 public:
  virtual ~Ticker() = default;
  virtual bool WaitFor(std::chrono::milliseconds interval, const std::function<bool()>& ready,
                       const std::function<void(const std::function<void()>&)>& on_change) = 0;
};

struct Io {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  Terminal& term;
  Ticker& ticker;
  std::function<std::optional<std::string>(std::string_view)> getenv;
  // Ends the process with the status (flushing the streams first); in tests it throws.
  std::function<void(int)> exit;
};

}  // namespace clarid
