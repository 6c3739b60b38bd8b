// The input and output routines every step of the init wizard shares: one line
// reader over standard input, the prompt, the refusal line and the step separator.
#pragma once

#include <string>
#include <string_view>

#include <clarid/core/error_value.hpp>
#include "utils/exitwith.hpp"
#include "utils/io.hpp"

namespace clarid::command {

// Reads standard input one line at a time. Lines that arrive together (a pipe, keys
// typed ahead) stay buffered for the following prompts, so there is one reader per run.
class LineReader {
 public:
  explicit LineReader(TextInput& in) : in_(in) {}
  // The next line without its line feed; ErrEOF when the input ends before a line feed
  // (what was read of an unfinished line is dropped).
  Result<std::string> Next();

 private:
  TextInput& in_;
};

// Drops Unicode white space (UTF-8 decoded) from both ends.
std::string TrimSpace(std::string_view text);

// Shows the prompt and returns the trimmed answer; at the end of input prints "EOF"
// and ends the process with status 1.
std::string inputString(Io& io, LineReader& lines, std::string_view prompt);

// Separates the steps of the wizard.
void hr(Io& io);

// Reports a wrong answer: "Error" and the parts on one line, then an empty line.
template <class... Parts>
void erred(Io& io, const Parts&... parts) {
  PrintLine(io.out, "Error", parts...);
  hr(io);
}

}  // namespace clarid::command
