#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cmdline/app.hpp"
#include "cmdline/bound_options.hpp"
#include "utils/io.hpp"

namespace clarid::command {

// What the words of `push` say; empty texts leave the value to the environment or the file.
struct PushOptions {
  std::int64_t priority = 0;
  std::string title = {};
  std::string token = {};
  std::string url = {};
  bool quiet = false;
  std::int64_t retry = 0;
  std::string extras = {};              // a JSON object sent as the message's "extras"
  std::string extras_file = {};         // or the file that holds one
  bool json = false;                    // print the created message's JSON instead of a line
  std::vector<std::string> words = {};  // the message, joined with blanks
};

// The options of `push`, for the parser and the help screen alike.
const cmdline::OptionTable<PushOptions>& PushOptionTable();

// Sends the message; every root client gets its HTTP client from io.new_http_client.
void pushRun(Io& io, const PushOptions& options);

// The table entry of the `push` command.
cmdline::Command Push();

}  // namespace clarid::command
