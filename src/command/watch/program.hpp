// Runs the program of `watch --exec` for one message: no shell, the message in its
// arguments' placeholders, in its environment and (its record) on standard input, within
// a time limit.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <clarid/core/context.hpp>
#include <clarid/core/error_value.hpp>
#include <clarid/model/message.hpp>

namespace clarid::command::watch {

struct ProgramCall {
  // The program as given and its arguments, whose placeholders are filled for each
  // message (see placeholders.hpp).
  std::vector<std::string> argv;
  std::chrono::milliseconds time_limit{30000};
  // The file that runs, as FindProgram found it; empty: argv's first word is looked up in
  // PATH at each run.
  std::string path = {};
  // The watcher's environment, one NAME=value entry each, that the program inherits (see
  // MessageEnvironment); taken from the command's world when watching starts.
  std::vector<std::string> environment = {};
};

// The file a program name stands for, looked up as a shell does but once, when watching
// starts: a name with a slash as it is, any other in the folders of `search_path` (the
// system's default search path when it is unset). It must be an executable regular file;
// the error is the one line to show ("exec notify-send: not found in PATH (/usr/bin:/bin)").
Result<std::string> FindProgram(const std::string& name,
                                const std::optional<std::string>& search_path);

// The variables a program gets besides the watcher's own environment: CLARID_MESSAGE,
// CLARID_TITLE, CLARID_PRIORITY, CLARID_APPID, CLARID_ID and CLARID_DATE (RFC 3339). A
// text too long for one variable (128 KiB) is cut at a character boundary below it, and
// CLARID_MESSAGE_TRUNCATED=1 or CLARID_TITLE_TRUNCATED=1 says so; standard input keeps the
// whole record. An argument is cut the same way, with the same variables.
std::vector<std::pair<std::string, std::string>> MessageEnvironment(const model::Message& message);

// Starts the program in a process group of its own, with the message in the placeholders
// of its arguments, writes `input` to its standard input
// and waits for its end. Fails, in one line naming the program and the message's id, when
// it cannot start, exits with another status than 0, dies of a signal or outlives the time
// limit (then its group is killed). Cancelling `stop` kills it too, and gives success.
Status RunProgram(const ProgramCall& call, const model::Message& message, const std::string& input,
                  const std::shared_ptr<Context>& stop);

}  // namespace clarid::command::watch
