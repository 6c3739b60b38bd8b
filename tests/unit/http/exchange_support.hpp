// Small helpers shared by the client's wire tests.
#pragma once

#include <map>
#include <string>

#include <clarid/restclient/http/http_client.hpp>
#include "support/environment.hpp"

namespace clarid::testsupport {

inline http::Request MakeRequest(std::string method, std::string authority, std::string target,
                                 std::vector<http::Header> headers = {},
                                 std::optional<std::string> body = std::nullopt,
                                 std::string scheme = "http") {
  http::Request request;
  request.method = std::move(method);
  request.url = http::RequestUrl{std::move(scheme), std::move(authority), std::move(target)};
  request.headers = std::move(headers);
  // An empty string still sets a body; only nullopt leaves the request's default. No
  // Content-Length is added here, so callers pass that header themselves.
  if (body) request.body = http::Body::Text(std::move(*body));
  // The 20 seconds run from the building of the request, not from its sending, and keep a hanging
  // exchange from blocking the test run.
  request.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  return request;
}

// The whole body, pulled in pieces of at most `piece` bytes.
inline Result<std::string> ReadAll(http::Response& response, std::size_t piece = 5) {
  std::string body;
  std::string buffer(piece, '\0');
  for (;;) {
    auto n = response.Body().Read(std::span(buffer));
    if (!n) return std::unexpected(n.error());
    // A read of zero bytes marks the end of the body.
    if (*n == 0) return body;
    // A count above the buffer's size must stop here, since append would read past the buffer.
    if (*n > piece) return Fail("read more than asked for");
    body.append(buffer.data(), *n);
  }
}

// An environment for HttpClientOptions::getenv.
inline http::HttpClientOptions WithEnvironment(std::map<std::string, std::string> variables) {
  http::HttpClientOptions options;
  options.getenv = EnvironmentOf(std::move(variables));
  return options;
}

}  // namespace clarid::testsupport
