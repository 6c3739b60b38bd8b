// Runs the program of `watch --exec` for one message: no shell, the message in its
// environment and its JSON form on standard input, within a time limit.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <clarid/core/context.hpp>
#include <clarid/core/error_value.hpp>
#include <clarid/model/message.hpp>

namespace clarid::command::watch {

struct ProgramCall {
  std::vector<std::string> argv;  // the program (looked up in PATH) and its arguments
  std::chrono::milliseconds time_limit{30000};
};

// The variables a program gets besides the watcher's own environment: CLARID_MESSAGE,
// CLARID_TITLE, CLARID_PRIORITY, CLARID_APPID, CLARID_ID and CLARID_DATE (RFC 3339).
std::vector<std::pair<std::string, std::string>> MessageEnvironment(const model::Message& message);

// Starts the program in a process group of its own, writes `input` to its standard input
// and waits for its end. Fails, in one line naming the program and the message's id, when
// it cannot start, exits with another status than 0, dies of a signal or outlives the time
// limit (then its group is killed). Cancelling `stop` kills it too, and gives success.
Status RunProgram(const ProgramCall& call, const model::Message& message, const std::string& input,
                  const std::shared_ptr<Context>& stop);

}  // namespace clarid::command::watch
