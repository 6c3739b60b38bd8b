// The Terminal of the running program: standard input, file descriptor 0.
#pragma once

#include "utils/io.hpp"

namespace clarid {

class StdinTerminal : public Terminal {
 public:
  // `in` is the stream over file descriptor 0 that the program reads its answers from;
  // secrets are read from it too, so no byte is lost between two buffers.
  explicit StdinTerminal(TextInput& in) : in_(in) {}

  InputKind StdinKind() const override;
  // Echo off, line editing, signal keys and CR-to-LF translation on, for one line;
  // carriage returns are dropped and the previous settings come back afterwards. The
  // line feed the user typed is not echoed: the caller moves to the next line.
  std::optional<std::string> ReadSecretLine() override;

 private:
  TextInput& in_;
};

}  // namespace clarid
