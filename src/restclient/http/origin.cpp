// Where a request goes: the origin of a URL, and the error texts that name a request.
#include "restclient/http/internal/origin.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/internal/ascii.hpp"
#include "core/internal/authority.hpp"

namespace clarid {
using namespace core_internal;
}

namespace clarid::http_internal {
namespace {

Result<std::uint16_t> parsePort(std::string_view digits, std::uint16_t fallback) {
  if (digits.empty()) return fallback;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 65535) {
    return Fail("invalid port \":" + std::string(digits) + "\" after host");
  }
  return static_cast<std::uint16_t>(value);
}

// An address typed without "http://": "localhost:8080" reads as the scheme "localhost"
// and the base path "8080", "push.example.org" as a base path alone. The hint names the
// address that was probably meant, or nothing when none is plain. The request's target
// is the base path followed by the operation's path, so only a first segment with more
// after it comes from the address.
std::string schemeHint(const http::RequestUrl& url, std::string_view scheme) {
  if (!url.host.empty()) return "";
  std::string_view target = url.target;
  if (target.starts_with('/')) target.remove_prefix(1);
  const auto end = target.find('/');
  if (end == std::string_view::npos || end == 0) return "";
  const std::string_view first = target.substr(0, end);
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto is_host_character = [&](char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '-' || c == ':' || c == '[' || c == ']';
  };
  if (scheme == "http" || scheme == "https") {
    if (!std::ranges::all_of(first, is_host_character)) return "";
    return "; did you mean " + std::string(scheme) + "://" + std::string(first) + "?";
  }
  if (first.size() > 5 || !std::ranges::all_of(first, is_digit)) return "";
  return "; did you mean http://" + url.scheme + ":" + std::string(first) + "?";
}

// A host name of letters, digits, dots and dashes with a port of digits, as almost every
// address is: split without the general parse, which accepts it the same way.
bool splitPlainAuthority(std::string_view authority, std::string_view& host,
                         std::string_view& port) {
  const auto colon = authority.find(':');
  host = authority.substr(0, colon);
  port = colon == std::string_view::npos ? std::string_view() : authority.substr(colon + 1);
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto is_name_byte = [&](char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
  };
  return !host.empty() && std::ranges::all_of(host, is_name_byte) &&
         std::ranges::all_of(port, is_digit);
}

}  // namespace

std::string Origin::HostPort() const {
  std::string out;
  AppendHostPort([&out](std::string_view piece) { out.append(piece); });
  return out;
}

Result<Origin> OriginOf(const http::RequestUrl& url) {
  Origin origin;
  origin.scheme = AsciiLower(url.scheme);
  if (origin.scheme != "http" && origin.scheme != "https") {
    return Fail("unsupported protocol scheme \"" + url.scheme + "\"" +
                schemeHint(url, origin.scheme));
  }
  const std::uint16_t default_port = origin.scheme == "https" ? 443 : 80;
  std::string_view host;
  std::string_view port;
  if (!splitPlainAuthority(url.host, host, port)) {
    auto authority = SplitAuthority(url.host);
    if (!authority) return std::unexpected(authority.error());
    if (authority->has_user_info) return Fail("invalid host \"" + url.host + "\"");
    host = authority->host;
    if (host.starts_with('[')) host = host.substr(1, host.size() - 2);
    port = authority->port;
  }
  origin.host = AsciiLower(host);
  if (origin.host.empty()) return Fail("no Host in request URL" + schemeHint(url, origin.scheme));
  auto number = parsePort(port, default_port);
  if (!number) return std::unexpected(number.error());
  origin.port = *number;
  return origin;
}

std::string MethodWord(std::string_view method) {
  std::string word = AsciiLower(method.empty() ? std::string_view("GET") : method);
  word[0] = AsciiUpper(word[0]);
  return word;
}

ErrorValue RequestError(std::string_view method, const http::RequestUrl& url,
                        std::string_view cause, ErrorKind kind) {
  return MakeError(MethodWord(method) + " \"" + url.String() + "\": " + std::string(cause), kind);
}

ErrorValue RequestError(std::string_view method, const http::RequestUrl& url,
                        const ErrorValue& cause) {
  return RequestError(method, url, cause.Error(), cause.Kind());
}

}  // namespace clarid::http_internal
