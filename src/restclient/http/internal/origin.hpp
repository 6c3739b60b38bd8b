// Where a request goes: the scheme, host and port of a URL, and the words of the
// errors that name a request.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include <clarid/core/error_value.hpp>
#include <clarid/restclient/http/http_client.hpp>

namespace clarid::http_internal {

struct Origin {
  std::string scheme;  // "http" or "https"
  std::string host;    // lower case; an IPv6 address without its brackets
  std::uint16_t port = 0;

  bool operator==(const Origin&) const = default;
  // "host:port", an IPv6 address in brackets: the form of a CONNECT target.
  std::string HostPort() const;
  // The same form in pieces, each handed to `append`, for a caller that puts them where
  // it likes without a string of its own (the pool's key on a call's frame).
  template <class Append>
  void AppendHostPort(Append&& append) const {
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, port).ptr;
    if (IsIpv6()) {
      append("[");
      append(host);
      append("]");
    } else {
      append(host);
    }
    append(":");
    append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  bool IsIpv6() const { return host.find(':') != std::string::npos; }
};

// Refuses what no exchange can be made with: another scheme than http or https, an
// empty host, a port that is no number from 1 to 65535. The texts are the causes only.
Result<Origin> OriginOf(const http::RequestUrl& url);

// "POST" becomes "Post": the first letter upper case, the rest lower case.
std::string MethodWord(std::string_view method);

// Post "http://127.0.0.1:1/message": connection refused
ErrorValue RequestError(std::string_view method, const http::RequestUrl& url,
                        std::string_view cause, ErrorKind kind = ErrorKind::kOther);
// The same, of the cause's kind.
ErrorValue RequestError(std::string_view method, const http::RequestUrl& url,
                        const ErrorValue& cause);

}  // namespace clarid::http_internal
