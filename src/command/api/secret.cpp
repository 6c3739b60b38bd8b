/*
 * Gets passwords from the environment, the terminal or standard input. Problems come back as a
 * failure with its text, leaving the caller to end the command. Both functions prompt through
 * askSecret, and only after onTerminal has agreed.
 */
#include "command/api/secret.hpp"

#include "command/api/session.hpp"
#include "config/environment.hpp"

namespace clarid::command::api {

namespace {

std::optional<std::string> askSecret(Io& io, std::string_view prompt) {
  // Output still waiting is written first, so that it does not appear after the prompt.
  io.out.flush();
  io.err << prompt;
  io.err.flush();
  auto line = io.term.ReadSecretLine();
  io.err << '\n';  // the user's line feed was not echoed
  io.err.flush();
  return line;
}

bool onTerminal(Io& io) { return io.term.StdinKind() == InputKind::kTerminal; }

}  // namespace

Result<std::string> LoginPassword(Io& io, const std::string& user) {
  if (auto from_environment = config::FromEnvironment(io, kPasswordVariable)) {
    return *from_environment;
  }
  if (onTerminal(io)) {
    // Whatever line was typed is taken, even an empty one; only a missing line falls through to
    // the failure.
    if (auto typed = askSecret(io, "Password for " + user + ": ")) return *typed;
  }
  return Fail("a password is needed for user " + user +
              ": set CLARID_PASSWORD (it is asked when standard input is a terminal)");
}

Result<std::string> NewPassword(Io& io, bool from_stdin) {
  if (from_stdin) {
    std::string line;
    if (io.in.ReadLine(line) == TextInput::Line::kFailed) {
      return Fail("the new password could not be read from standard input");
    }
    // Dropped before the empty check, so a line holding just a carriage return counts as empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return Fail("the new password on standard input is empty");
    return line;
  }
  if (!onTerminal(io)) {
    return Fail(
        "a new password is asked on a terminal; give --password-stdin to read it from "
        "standard input");
  }
  auto first = askSecret(io, "New password: ");
  // Refused before the second prompt, so nobody is asked to repeat an empty password.
  if (!first || first->empty()) return Fail("no new password given");
  auto again = askSecret(io, "New password again: ");
  if (!again || *again != *first) return Fail("the two passwords differ");
  return *first;
}

}  // namespace clarid::command::api
