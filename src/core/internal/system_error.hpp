// The system's reasons in the program's words, and the text of a failed system call on a
// file: "open ./cli.json: permission denied".
#pragma once

#include <string>
#include <string_view>

#include <clarid/export.hpp>

namespace clarid::core_internal {

// A reason the system gives (the C library's text for an error number, a socket error's
// message, a name lookup's) as the rest of a sentence: its first letter in lower case, so
// "No such file or directory" reads "no such file or directory" wherever it is printed.
CLARID_EXPORT std::string SystemReason(std::string_view system_text);
CLARID_EXPORT std::string SystemReason(int number);

// The operation, the path and the system's reason for the error number. Exported, with
// SystemReason, for the program's configuration store; not part of the API.
CLARID_EXPORT std::string SystemErrorText(std::string_view operation, std::string_view path,
                                          int number);

}  // namespace clarid::core_internal
