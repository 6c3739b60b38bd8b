/*
 * Tells what kind of input descriptor 0 is, and reads one line from it with echo off. The secret
 * reader saves the settings, installs signal handlers that can put them back, and only then turns
 * echo off; on the way out echo returns before the handlers go. The saved settings reach the
 * handler through one global, so two secret reads must not overlap.
 */
#include "utils/stdin_terminal.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <string>

namespace clarid {

namespace {

// While echo is off, an interrupt must not leave the user's terminal without echo:
// the handler puts the saved settings back, then lets the signal end the process as
// it would have.
termios g_saved_settings{};
constexpr std::array kRestoringSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The signal is blocked while its handler runs, so the raised copy arrives, with the default
// action, once the handler returns.
extern "C" void RestoreTerminalAndReraise(int signal_number) {
  tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_settings);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

class SettingsRestoredOnSignal {
 public:
  explicit SettingsRestoredOnSignal(const termios& saved) {
    g_saved_settings = saved;
    struct sigaction action {};
    action.sa_handler = RestoreTerminalAndReraise;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kRestoringSignals.size(); ++i) {
      sigaction(kRestoringSignals[i], &action, &previous_[i]);
    }
  }
  ~SettingsRestoredOnSignal() {
    for (std::size_t i = 0; i < kRestoringSignals.size(); ++i) {
      sigaction(kRestoringSignals[i], &previous_[i], nullptr);
    }
  }
  SettingsRestoredOnSignal(const SettingsRestoredOnSignal&) = delete;
  SettingsRestoredOnSignal& operator=(const SettingsRestoredOnSignal&) = delete;

 private:
  std::array<struct sigaction, kRestoringSignals.size()> previous_{};
};

}  // namespace

InputKind StdinTerminal::StdinKind() const {
  struct stat status {};
  if (fstat(STDIN_FILENO, &status) != 0) return InputKind::kUnknown;
  if (S_ISFIFO(status.st_mode)) return InputKind::kPipe;
  if (S_ISREG(status.st_mode)) return InputKind::kRegularFile;
  // The null device is a character device too; isatty tells it from a terminal, and it ends up as
  // kOther.
  if (S_ISCHR(status.st_mode) && isatty(STDIN_FILENO) == 1) return InputKind::kTerminal;
  return InputKind::kOther;
}

std::optional<std::string> StdinTerminal::ReadSecretLine() {
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return std::nullopt;
  const SettingsRestoredOnSignal restore_on_signal(saved);
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  quiet.c_lflag |= ICANON | ISIG;
  // Enter sends a carriage return; ICRNL turns it into the line feed that ends the loop below.
  quiet.c_iflag |= ICRNL;
  // TCSANOW: bytes typed ahead of the prompt stay in the input.
  if (tcsetattr(STDIN_FILENO, TCSANOW, &quiet) != 0) return std::nullopt;
  std::string line;
  bool any_byte = false;
  for (auto c = in_.Get(); c; c = in_.Get()) {
    any_byte = true;
    if (*c == '\n') break;
    if (*c != '\r') line += *c;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  // Enter alone gives an empty line, while input that ends before any byte gives none.
  if (!any_byte) return std::nullopt;
  return line;
}

}  // namespace clarid
