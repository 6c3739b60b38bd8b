// The redirect rules: which answers redirect, what the next request looks like, and
// when credentials stay behind.
#pragma once

#include <optional>
#include <string_view>

#include <clarid/core/error_value.hpp>
#include <clarid/restclient/http/http_client.hpp>

namespace clarid::http_internal {

inline constexpr int kMaxRedirects = 10;

bool IsRedirectStatus(int status);

// The URL that a Location value names, resolved against the URL that was asked for.
Result<http::RequestUrl> ResolveLocation(const http::RequestUrl& base, std::string_view location);

// The request that follows a redirect answer: 301, 302 and 303 turn every method but
// GET and HEAD into GET and drop the body with its Content-Type and Content-Length;
// 307 and 308 keep method and body. None when the answer must be returned as it is:
// no Location, or a 307/308 to a request whose streamed body cannot be sent again.
Result<std::optional<http::Request>> NextRequest(const http::Request& current, int status,
                                                 const std::optional<std::string>& location);

// Removes the credential headers (credential_headers.hpp): a redirect to another origin
// must not carry the caller's secrets along.
void DropCredentials(http::Request& request);
// Whether the request carries one of those secrets.
bool HasCredentials(const http::Request& request);

}  // namespace clarid::http_internal
