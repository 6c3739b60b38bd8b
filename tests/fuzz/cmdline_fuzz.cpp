// The option parser and dispatch on arbitrary words: the program's own command table,
// its actions replaced by ones that only print what they were handed, and the ending of
// the process caught. Every run ends with status 0, 1 or 3.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/application.hpp"
#include "cmdline/run.hpp"

namespace {

using namespace clarid;

struct Ended {
  int status;
};

class NoTerminal : public Terminal {
 public:
  InputKind StdinKind() const override { return InputKind::kOther; }
  std::optional<std::string> ReadSecretLine() override { return std::nullopt; }
};

class NoTicker : public Ticker {
 public:
  bool WaitFor(std::chrono::milliseconds, const std::function<bool()>& ready,
               const std::function<void(const std::function<void()>&)>&) override {
    return ready();
  }
};

// The real table, with actions that touch neither files nor the network.
cmdline::App offlineApp() {
  cmdline::App app = cli::ClaridApp();
  for (auto& command : app.commands) {
    if (command.name == "version") continue;
    command.action = [name = command.name](Io& io, const cmdline::ParseContext& context) {
      io.out << name;
      for (const auto& word : context.Args()) io.out << ' ' << word;
      for (const auto& option : {"priority", "title", "token", "url", "quiet", "retry"}) {
        if (context.IsSet(option)) io.out << ' ' << option << '=' << context.String(option);
      }
      io.out << '\n';
    };
  }
  return app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const cmdline::App app = offlineApp();
  // Words are separated by NUL bytes, the program path first.
  std::vector<std::string> argv{"clarid"};
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty() && argv.size() < 64) {
    const std::size_t end = rest.find('\0');
    argv.emplace_back(rest.substr(0, end));
    rest = end == rest.npos ? std::string_view() : rest.substr(end + 1);
  }

  StringInput in;
  StringOutput out;
  StringOutput err;
  NoTerminal terminal;
  NoTicker ticker;
  Io io{in,
        out,
        err,
        terminal,
        ticker,
        [](std::string_view) { return std::nullopt; },
        [](int status) { throw Ended{status}; }};
  int status = 0;
  try {
    Status result = cmdline::RunApp(app, io, argv);
    status = result ? 0 : 1;
  } catch (const Ended& ended) {
    status = ended.status;
  }
  if (status != 0 && status != 1 && status != 3) std::abort();
  return 0;
}
