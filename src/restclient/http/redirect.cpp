// The redirect rules: the next request after a redirect answer, and the credentials
// that stay behind.
#include "restclient/http/internal/redirect.hpp"

#include <algorithm>
#include <span>
#include <string_view>

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "core/internal/ascii.hpp"
#include "restclient/http/internal/credential_headers.hpp"
#include "restclient/http/internal/origin.hpp"

namespace clarid {
using namespace core_internal;
}

namespace clarid::http_internal {
namespace {

// Names match in any letter case, and repeated fields all go, not just the first. The headers that
// remain keep their order.
void removeHeaders(http::Request& request, std::span<const std::string_view> names) {
  std::erase_if(request.headers, [&](const http::Header& header) {
    for (const auto name : names) {
      if (EqualsIgnoringCase(header.first, name)) return true;
    }
    return false;
  });
}

// The dot segments of a resolved path (RFC 3986, section 5.2.4): "." goes, ".." takes
// the segment before it and never climbs above the root. The URL library keeps a ".."
// that would climb there ("/../next").
std::string removeDotSegments(std::string_view input) {
  // Each pass takes a piece off the front of the input, and the output holds what is settled. For
  // "/a/b/../c" the output grows to "/a/b", the input "/../c" becomes "/c" and "/b" is dropped,
  // which ends in "/a/c".
  std::string output;
  output.reserve(input.size());
  const auto drop_last_segment = [&] {
    const auto slash = output.rfind('/');
    // With no slash left the output is simply emptied, so "/../next" gives "/next".
    output.erase(slash == std::string::npos ? 0 : slash);
  };
  while (!input.empty()) {
    if (input.starts_with("../")) {
      input.remove_prefix(3);
    } else if (input.starts_with("./")) {
      input.remove_prefix(2);
    } else if (input.starts_with("/./")) {
      input.remove_prefix(2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.starts_with("/../")) {
      // Three of the four bytes go: the last slash stays to begin the next segment.
      input.remove_prefix(3);
      drop_last_segment();
    } else if (input == "/..") {
      input = "/";
      drop_last_segment();
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      // The search starts at 1 so that a leading slash belongs to its segment: "/a/b" yields "/a"
      // and leaves "/b". At least one byte is taken, so the loop ends.
      const auto end = input.find('/', 1);
      const auto segment = input.substr(0, end);
      output.append(segment);
      input.remove_prefix(segment.size());
    }
  }
  return output;
}

}  // namespace

bool IsRedirectStatus(int status) {
  // Other 3xx answers, such as 304, go to the caller like any final answer.
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

Result<http::RequestUrl> ResolveLocation(const http::RequestUrl& base, std::string_view location) {
  const std::string base_text = base.String();  // the parsed view points into it
  const auto parsed_base = boost::urls::parse_uri(base_text);
  const auto reference = boost::urls::parse_uri_reference(location);
  if (!parsed_base || !reference) {
    return Fail("failed to parse Location header \"" + std::string(location) + "\"");
  }
  boost::urls::url resolved;
  if (const auto result = boost::urls::resolve(*parsed_base, *reference, resolved); !result) {
    return Fail("failed to parse Location header \"" + std::string(location) +
                "\": " + result.error().message());
  }
  http::RequestUrl next;
  next.scheme = resolved.scheme();
  // Only scheme, host with port, path and query are carried over; a fragment in the Location is
  // dropped.
  next.host = resolved.encoded_host_and_port();
  next.target = removeDotSegments(resolved.encoded_path());
  if (next.target.empty()) next.target = "/";
  if (resolved.has_query()) next.target += "?" + std::string(resolved.encoded_query());
  return next;
}

Result<std::optional<http::Request>> NextRequest(const http::Request& current, int status,
                                                 const std::optional<std::string>& location) {
  // An empty optional means that there is nothing to follow: Do then returns the answer at hand to
  // its caller.
  if (!IsRedirectStatus(status) || !location) return std::optional<http::Request>();
  const bool keeps_method = status == 307 || status == 308;
  // 307 and 308 would need the same body sent again, which is not tried for a streamed one; the
  // caller gets the redirect answer itself.
  if (keeps_method && current.body && current.body->stream) return std::optional<http::Request>();
  auto url = ResolveLocation(current.url, *location);
  if (!url) return std::unexpected(url.error());
  // The copy still holds the credential headers. Do removes them with DropCredentials once the
  // origin has changed.
  http::Request next = current;
  next.url = std::move(*url);
  if (!keeps_method) {
    // After 301, 302 or 303 a POST goes on as GET, while HEAD stays HEAD.
    if (next.method != "GET" && next.method != "HEAD") next.method = "GET";
    next.body.reset();
    // Without the body, a Content-Length set by the caller would announce bytes that never follow.
    constexpr std::string_view kBodyHeaders[] = {"Content-Type", "Content-Length"};
    removeHeaders(next, kBodyHeaders);
  }
  return std::optional<http::Request>(std::move(next));
}

void DropCredentials(http::Request& request) { removeHeaders(request, kCredentialHeaders); }

// Do asks this before its loop, since after DropCredentials the answer no longer tells what the
// caller had sent.
bool HasCredentials(const http::Request& request) {
  return std::ranges::any_of(
      request.headers, [](const http::Header& header) { return IsCredentialHeader(header.first); });
}

}  // namespace clarid::http_internal
