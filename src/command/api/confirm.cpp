/*
 * Decides whether a deletion may go on: it returns on consent and otherwise leaves through
 * ExitWithLine.
 */
#include "command/api/confirm.hpp"

#include <string>

#include "command/api/session.hpp"

namespace clarid::command::api {

void ConfirmOrExit(Io& io, std::string_view what, bool yes, std::string_view question) {
  if (yes) return;
  if (io.term.StdinKind() != InputKind::kTerminal) {
    ExitWithLine(io, what, "give --yes to delete without being asked (no terminal to ask on)");
  }
  io.out.flush();
  io.err << question << " [y/N] ";
  io.err.flush();
  std::string answer;
  // The outcome of the read is not used: only the spellings below give consent, so an empty answer
  // means no.
  static_cast<void>(io.in.ReadLine(answer));
  if (answer == "y" || answer == "Y" || answer == "yes" || answer == "YES" || answer == "Yes") {
    return;
  }
  ExitWithLine(io, what, "nothing deleted");
}

}  // namespace clarid::command::api
