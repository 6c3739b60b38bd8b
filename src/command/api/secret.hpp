// Passwords: never from an option or the command line, so none stands in the process
// list or a shell's history.
#pragma once

#include <string>

#include <clarid/core/error_value.hpp>
#include "utils/io.hpp"

namespace clarid::command::api {

// The password of `user` for basic credentials: CLARID_PASSWORD, else asked without echo
// when standard input is a terminal (the prompt on standard error, so that standard
// output stays the command's).
Result<std::string> LoginPassword(Io& io, const std::string& user);

// A new password: with `from_stdin`, the first line of standard input (its line feed and
// a carriage return before it dropped); else asked twice without echo on a terminal.
// Never empty.
Result<std::string> NewPassword(Io& io, bool from_stdin);

}  // namespace clarid::command::api
