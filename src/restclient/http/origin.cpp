#include "restclient/http/origin.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "restclient/core/authority.hpp"

namespace clarid::http {
namespace {

Result<std::uint16_t> ParsePort(std::string_view digits, std::uint16_t fallback) {
  if (digits.empty()) return fallback;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 65535) {
    return Fail("invalid port \":" + std::string(digits) + "\" after host");
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return lower;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Header names and schemes are ASCII: only its letters have cases.
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
  };
  return a.size() == b.size() &&
         std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

std::string Origin::HostPort() const {
  const std::string name = IsIpv6() ? "[" + host + "]" : host;
  return name + ":" + std::to_string(port);
}

Result<Origin> OriginOf(const Url& url) {
  Origin origin;
  origin.scheme = AsciiLower(url.scheme);
  if (origin.scheme != "http" && origin.scheme != "https") {
    return Fail("unsupported protocol scheme \"" + url.scheme + "\"");
  }
  const std::uint16_t default_port = origin.scheme == "https" ? 443 : 80;
  auto authority = SplitAuthority(url.host);
  if (!authority) return std::unexpected(authority.error());
  if (authority->has_user_info) return Fail("invalid host \"" + url.host + "\"");
  std::string_view host = authority->host;
  if (host.starts_with('[')) host = host.substr(1, host.size() - 2);
  origin.host = AsciiLower(host);
  const std::string_view port = authority->port;
  if (origin.host.empty()) return Fail("no Host in request URL");
  auto number = ParsePort(port, default_port);
  if (!number) return std::unexpected(number.error());
  origin.port = *number;
  return origin;
}

std::string MethodWord(std::string_view method) {
  std::string word = AsciiLower(method.empty() ? std::string_view("GET") : method);
  word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  return word;
}

ErrorValue RequestError(std::string_view method, const Url& url, std::string_view cause,
                        ErrorKind kind) {
  return MakeError(MethodWord(method) + " \"" + url.String() + "\": " + std::string(cause), kind);
}

ErrorValue RequestError(std::string_view method, const Url& url, const ErrorValue& cause) {
  return RequestError(method, url, cause.Error(), cause.Kind());
}

}  // namespace clarid::http
