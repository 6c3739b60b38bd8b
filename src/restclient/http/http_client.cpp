#include "restclient/http/http_client.hpp"

#include <algorithm>
#include <cctype>

namespace clarid::http {

std::string Url::String() const { return scheme + "://" + host + target; }

std::optional<std::string> Response::HeaderValue(std::string_view name) const {
  for (const auto& [key, value] : Headers()) {
    if (std::ranges::equal(key, name, [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      return value;
    }
  }
  return std::nullopt;
}

}  // namespace clarid::http
