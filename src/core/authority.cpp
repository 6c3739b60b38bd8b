#include "core/internal/authority.hpp"

#include <arpa/inet.h>

#include <string>

namespace clarid::core_internal {
namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isUnreserved(char c) {
  return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelimiter(char c) {
  return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}

// Unreserved characters, sub-delimiters, percent escapes and the extra characters given.
bool isEscapedText(std::string_view text, std::string_view extra) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Both hex digits must lie inside the text: "%4" at the end has i + 2 == size and is
      // refused.
      if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
      i += 2;
      continue;
    }
    if (!isUnreserved(c) && !isSubDelimiter(c) && extra.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// "v" HEXDIG "." followed by unreserved characters, sub-delimiters or ":".
bool isIpvFuture(std::string_view text) {
  if (text.size() < 4 || (text[0] != 'v' && text[0] != 'V')) return false;
  std::size_t i = 1;
  while (i < text.size() && isHex(text[i])) ++i;
  // At least one hex digit must follow the "v" and one character the dot. The size test also
  // guards text[i], since the loop may have stopped at the end.
  if (i == 1 || i + 1 >= text.size() || text[i] != '.') return false;
  for (const char c : text.substr(i + 1)) {
    if (!isUnreserved(c) && !isSubDelimiter(c) && c != ':') return false;
  }
  return true;
}

bool isIpv6(std::string_view text) {
  // 45 characters is the longest textual IPv6 address, one ending in a dotted IPv4 part.
  if (text.empty() || text.size() > 45) return false;
  // inet_pton needs a terminated string, which a view does not promise.
  const std::string copy(text);
  in6_addr address{};
  return inet_pton(AF_INET6, copy.c_str(), &address) == 1;
}

}  // namespace

Result<AuthorityParts> SplitAuthority(std::string_view authority) {
  AuthorityParts parts;
  std::string_view rest = authority;
  // The last "@" ends the user information. In "a@b@host" it would be "a@b", which the check then
  // refuses, because an "@" there must be escaped.
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) {
    parts.user_info = rest.substr(0, at);
    parts.has_user_info = true;
    if (!isEscapedText(parts.user_info, ":")) return Fail("invalid userinfo");
    rest.remove_prefix(at + 1);
  }
  std::string_view after_host;
  if (rest.starts_with('[')) {
    // The brackets are matched before any ":" is looked for, since the colons inside an IPv6
    // address separate no port.
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return Fail("missing ']' in host");
    const auto literal = rest.substr(1, close - 1);
    if (!isIpv6(literal) && !isIpvFuture(literal)) {
      return Fail("invalid IP-literal \"" + std::string(rest.substr(0, close + 1)) + "\"");
    }
    parts.host = rest.substr(0, close + 1);
    after_host = rest.substr(close + 1);
  } else {
    const auto colon = rest.find(':');
    parts.host = rest.substr(0, colon);
    after_host = colon == std::string_view::npos ? std::string_view() : rest.substr(colon);
    // "%" passes this loop so that a forbidden character is named in its own message, while a
    // malformed escape is reported by the check after it.
    for (const char c : parts.host) {
      if (!isUnreserved(c) && !isSubDelimiter(c) && c != '%') {
        return Fail("invalid character \"" + std::string(1, c) + "\" in host name");
      }
    }
    if (!isEscapedText(parts.host, "")) return Fail("invalid URL escape in host name");
  }
  if (after_host.empty()) return parts;
  // Only a bracketed host can fail here, as in "[::1]x"; the other branch leaves either nothing or
  // text starting with ":".
  if (after_host.front() != ':') {
    return Fail("invalid host \"" + std::string(rest) + "\"");
  }
  parts.has_port = true;
  parts.port = after_host.substr(1);
  for (const char c : parts.port) {
    if (!isDigit(c)) return Fail("invalid port \"" + std::string(after_host) + "\" after host");
  }
  return parts;
}

}  // namespace clarid::core_internal
