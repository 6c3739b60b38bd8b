// How an operation's path pattern and query parameters become the request target.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/internal/path.hpp"

namespace clarid::transport_internal {

// One path segment escaped: letters, digits and "-_.~$&+:=@" stay, every other byte
// becomes "%" and two upper-case hex digits.
std::string EscapePathSegment(std::string_view segment);

// The base path joined with the pattern and cleaned, each "{name}" replaced by its
// escaped path parameter, and a trailing slash of the pattern put back.
std::string BuildRequestPath(std::string_view base_path, std::string_view pattern,
                             const std::map<std::string, std::string>& path_params);

// The query parameters as a form: keys in byte order, key=value pairs joined by "&",
// both parts escaped with space as "+". Empty when there are none.
std::string EncodeQuery(const std::map<std::string, std::vector<std::string>>& params);

}  // namespace clarid::transport_internal
