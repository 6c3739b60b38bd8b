// The text of a failed system call on a file: "open ./cli.json: permission denied".
#pragma once

#include <string>
#include <string_view>

#include <clarid/export.hpp>

namespace clarid::internal {

// How the system's reason is written. The library hands on the C library's text as it is
// ("No such file or directory"); the configuration store's sentences begin the reason in
// lower case ("no such file or directory"), as its tests and users have always seen it.
enum class ReasonCase { kAsGiven, kLowerFirst };

// The operation, the path and the system's text for the error number. Exported for the
// program's configuration store, not part of the API.
CLARID_EXPORT std::string SystemErrorText(std::string_view operation, std::string_view path,
                                          int number,
                                          ReasonCase reason_case = ReasonCase::kAsGiven);

}  // namespace clarid::internal
