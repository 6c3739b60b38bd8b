// Lexical path cleaning, shared by the request target and the configuration's locations.
#pragma once

#include <string>
#include <string_view>

#include <clarid/export.hpp>

namespace clarid::core_internal {

// A slash-separated path without doubled or trailing separators and without "." elements,
// each ".." folded into its parent where there is one (above the root it is dropped);
// "." for a path that cleans to nothing. No file system is asked. Exported for the
// program's configuration store, not part of the API.
CLARID_EXPORT std::string CleanPath(std::string_view path);

}  // namespace clarid::core_internal
