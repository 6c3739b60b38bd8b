// One request as a test server received it: what the loopback servers record and what the
// stand-in server lists on GET /_requests.
#pragma once

#include <strings.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace clarid::testsupport {

// Header names are compared without regard to case, as HTTP defines them.
inline bool SameHeaderName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

struct RecordedRequest {
  std::string method;
  std::string target;  // path with "?" and query when there is one
  std::vector<std::pair<std::string, std::string>> headers;  // names as they arrived
  std::string body;                                          // decoded when it came chunked
  // The request line and header lines up to the blank line, byte for byte; only the
  // raw-socket server keeps them.
  std::string head{};

  // The first value of the header, its name matched without regard to case.
  std::optional<std::string> Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
      if (SameHeaderName(key, name)) return value;
    }
    return std::nullopt;
  }
};

}  // namespace clarid::testsupport
