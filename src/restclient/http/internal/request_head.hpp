// The bytes of a request head as they go on the wire, and the check that keeps a
// header from smuggling a line break into them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <clarid/core/error_value.hpp>
#include <clarid/restclient/http/http_client.hpp>

namespace clarid::http_internal {

// "clarid/" and the release version of the build.
extern const std::string_view kUserAgent;

// Refuses a header whose name or value holds CR, LF or NUL, or whose name is empty.
// The error names the header but never shows its value: it may be a secret.
Status CheckHeaders(const std::vector<http::Header>& headers);

struct HeadForm {
  bool absolute_target = false;  // the full URL as target, as an HTTP proxy wants it
  std::optional<std::string> proxy_authorization;
};

// Request line, Host, User-Agent (unless the caller set them), the caller's headers in
// their order, and what the body needs: Content-Length for a body in memory that did
// not declare one, chunked transfer encoding for a streamed one.
std::string RequestHead(const http::Request& request, const HeadForm& form);
// The same into `head`, which is cleared first: a connection reuses one buffer for the
// heads of all its requests.
void WriteRequestHead(std::string& head, const http::Request& request, const HeadForm& form);

// True when the caller asked for the connection to close after this exchange.
bool AsksToClose(const http::Request& request);

}  // namespace clarid::http_internal
