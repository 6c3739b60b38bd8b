#include "restclient/transport/internal/media_type.hpp"

#include <algorithm>
#include <cctype>
#include <set>

#include "core/internal/ascii.hpp"

namespace clarid {
using namespace core_internal;
}

namespace clarid::transport_internal {
namespace {

bool isTokenChar(char ch) {
  // Unsigned, so that bytes from 0x80 up fail the range test instead of turning negative.
  const auto c = static_cast<unsigned char>(ch);
  if (c <= 0x20 || c >= 0x7f) return false;
  return std::string_view("()<>@,;:\\\"/[]?=").find(ch) == std::string_view::npos;
}

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view trimLeft(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view trim(std::string_view s) {
  s = trimLeft(s);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Takes the leading token off `s`; empty when `s` does not start with one.
std::string_view consumeToken(std::string_view& s) {
  const auto end = std::find_if_not(s.begin(), s.end(), isTokenChar);
  std::string_view token(s.begin(), end);
  s.remove_prefix(token.size());
  return token;
}

// Takes a token or a quoted string off `s`; false when neither is there.
bool consumeValue(std::string_view& s) {
  // A quoted value such as "a"; has its closing quote at i = 2, so three characters go and the
  // semicolon stays. A quote that is never closed gives false.
  if (s.empty()) return false;
  if (s.front() != '"') return !consumeToken(s).empty();
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '"') {
      s.remove_prefix(i + 1);
      return true;
    }
    // Skips the escaped character, so \" does not end the string.
    if (s[i] == '\\' && i + 1 < s.size()) ++i;
  }
  return false;
}

Status checkMediaType(std::string_view base) {
  std::string_view rest = base;
  if (consumeToken(rest).empty()) return Fail("mime: no media type");
  // A type without a subtype, such as "text", is accepted.
  if (rest.empty()) return {};
  if (rest.front() != '/') return Fail("mime: expected slash after first token");
  rest.remove_prefix(1);
  if (consumeToken(rest).empty()) return Fail("mime: expected token after slash");
  if (!rest.empty()) return Fail("mime: unexpected content after media subtype");
  return {};
}

Status checkParameters(std::string_view rest) {
  std::set<std::string> seen;
  while (true) {
    rest = trimLeft(rest);
    if (rest.empty()) return {};
    // Only one semicolon may trail: with ";;" the second is read as a parameter without a name and
    // fails.
    if (trim(rest) == ";") return {};  // a trailing semicolon is tolerated
    if (rest.front() != ';') return Fail("mime: invalid media parameter");
    rest = trimLeft(rest.substr(1));
    std::string key(consumeToken(rest));
    if (key.empty()) return Fail("mime: invalid media parameter");
    rest = trimLeft(rest);
    if (rest.empty() || rest.front() != '=') return Fail("mime: invalid media parameter");
    rest = trimLeft(rest.substr(1));
    if (!consumeValue(rest)) return Fail("mime: invalid media parameter");
    // Names are compared lower-cased, so "charset=a; Charset=a" is a duplicate even though the
    // values agree.
    if (!seen.insert(AsciiLower(key)).second) return Fail("mime: duplicate parameter name");
  }
}

}  // namespace

Result<std::string> ParseMediaType(std::string_view value) {
  const auto semicolon = value.find(';');
  const std::string base = AsciiLower(trim(value.substr(0, semicolon)));
  if (auto checked = checkMediaType(base); !checked) return Fail(checked.error());
  if (semicolon != std::string_view::npos) {
    // The semicolon stays in the part passed on, since checkParameters expects one before each
    // parameter.
    if (auto checked = checkParameters(value.substr(semicolon)); !checked) {
      return Fail(checked.error());
    }
  }
  return base;
}

}  // namespace clarid::transport_internal
