// MakeHttpClient() for programs built against libclarid1 before HttpClientOptions gained
// `poll_receives`: they build the first layout of the struct and call the function by
// its first link name, which this file keeps defined. The new layout lives in an inline
// namespace, so its function has a name of its own and neither reads past the other's end.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <clarid/restclient/http/http_client.hpp>

namespace clarid::http::internal {

// HttpClientOptions as libclarid 1.2.0 laid it out, member for member.
struct HttpClientOptionsV1 {
  std::function<std::optional<std::string>(std::string_view)> getenv;
  std::size_t max_idle_per_origin;
  std::chrono::steady_clock::duration idle_timeout;
  std::shared_ptr<std::atomic<std::uint64_t>> connections_opened;
  std::size_t answer_body_limit;
  NameLookup lookup;
};

// Declared under the link name of clarid::http::MakeHttpClient(HttpClientOptions) of that
// layout; the old name cannot be spelled in C++ any more.
CLARID_EXPORT std::shared_ptr<HttpClient> MakeHttpClientV1(HttpClientOptionsV1 options) __asm__(
    "_ZN6clarid4http14MakeHttpClientENS0_17HttpClientOptionsE");

std::shared_ptr<HttpClient> MakeHttpClientV1(HttpClientOptionsV1 options) {
  HttpClientOptions now;
  now.getenv = std::move(options.getenv);
  now.max_idle_per_origin = options.max_idle_per_origin;
  now.idle_timeout = options.idle_timeout;
  now.connections_opened = std::move(options.connections_opened);
  now.answer_body_limit = options.answer_body_limit;
  now.lookup = std::move(options.lookup);
  return MakeHttpClient(std::move(now));
}

}  // namespace clarid::http::internal
