// The world of the commands' tests with a terminal whose secret line the test sets, for
// running the init wizard in process.
#pragma once

#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "utils/io.hpp"
#include "utils_fakes.hpp"

namespace clarid::testing {

using ExitCalled = fakes::ExitStatus;

class ScriptedTerminal : public Terminal {
 public:
  InputKind StdinKind() const override { return kind; }
  std::optional<std::string> ReadSecretLine() override {
    ++secret_reads;
    return secret;
  }
  InputKind kind = InputKind::Pipe;
  std::optional<std::string> secret;  // nullopt: standard input is not a terminal
  int secret_reads = 0;
};

struct FakeIo {
  explicit FakeIo(std::string input) : world(std::move(input)) {
    world.env = {{"HOME", "/home/tester"}, {"USER", "tester"}};
  }
  // Its ticker ends every wait as soon as the worker has reported: no frames are drawn.
  fakes::FakeWorld world;
  ScriptedTerminal term;
  std::istringstream& in = world.in;
  std::ostringstream& out = world.out;
  std::map<std::string, std::string>& env = world.env;
  Io io{world.in, world.out, world.err, term, world.ticker, world.io.getenv, world.io.exit};
};

}  // namespace clarid::testing
