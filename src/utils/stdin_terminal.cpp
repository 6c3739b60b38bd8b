#include "utils/stdin_terminal.hpp"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace clarid {

InputKind StdinTerminal::StdinKind() const {
  struct stat status {};
  if (fstat(STDIN_FILENO, &status) != 0) return InputKind::Unknown;
  if (S_ISFIFO(status.st_mode)) return InputKind::Pipe;
  if (S_ISREG(status.st_mode)) return InputKind::RegularFile;
  if (S_ISCHR(status.st_mode) && isatty(STDIN_FILENO) == 1) return InputKind::Terminal;
  return InputKind::Other;
}

std::optional<std::string> StdinTerminal::ReadSecretLine() {
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return std::nullopt;
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  quiet.c_lflag |= ICANON | ISIG;
  quiet.c_iflag |= ICRNL;
  // TCSANOW: bytes typed ahead of the prompt stay in the input.
  if (tcsetattr(STDIN_FILENO, TCSANOW, &quiet) != 0) return std::nullopt;
  std::string line;
  bool any_byte = false;
  for (int c = in_.get(); c != std::char_traits<char>::eof(); c = in_.get()) {
    any_byte = true;
    if (c == '\n') break;
    if (c != '\r') line += static_cast<char>(c);
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  if (!any_byte) return std::nullopt;
  return line;
}

}  // namespace clarid
