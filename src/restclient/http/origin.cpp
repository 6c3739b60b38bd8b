#include "restclient/http/origin.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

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
  std::string_view authority = url.host;
  std::string_view port;
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return Fail("missing ']' in host");
    origin.host = AsciiLower(authority.substr(1, close - 1));
    const auto rest = authority.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(':')) return Fail("invalid host \"" + url.host + "\"");
    if (!rest.empty()) port = rest.substr(1);
  } else {
    const auto colon = authority.rfind(':');
    origin.host = AsciiLower(authority.substr(0, colon));
    if (colon != std::string_view::npos) port = authority.substr(colon + 1);
  }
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
