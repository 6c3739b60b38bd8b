/*
 * Turns the raw text of a request into checked values and builds the JSON and error replies.
 * ObjectBody comes first for a JSON request; RequiredText and TextOr then read members of the
 * object it returned. A failed body check carries a finished 400 reply in the unexpected value,
 * while the query, number and credential readers return nullopt and leave the answer to the
 * caller. No state is kept between calls.
 */
#include "wire_text.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>

namespace clarid::testserver {

namespace json = boost::json;

namespace {

std::optional<std::string> decodeBase64(std::string_view text) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != '='; ++i) {
    auto pos = kAlphabet.find(text[i]);
    if (pos == std::string_view::npos) return std::nullopt;
    // Each character adds 6 bits, and a byte leaves once 8 are waiting: "TWE=" gives 'M' after 12
    // bits (4 left), then 'a' after 10 (2 left). Older bits shift out of the unsigned value or are
    // masked off.
    bits = (bits << 6) | static_cast<std::uint32_t>(pos);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xff));
    }
  }
  // After the first '=' only more may follow. Their number isn't checked and leftover bits are
  // dropped, so "Zg" and "Zg==" both give "f".
  for (; i < text.size(); ++i) {
    if (text[i] != '=') return std::nullopt;
  }
  return out;
}

}  // namespace

Reply JsonReply(const json::value& value) { return Reply{200, json::serialize(value)}; }

Reply MissingReply(std::string_view thing, std::string_view id) {
  return ErrorReply(404, std::string(thing) + " with id " + std::string(id) + " doesn't exist");
}

std::expected<json::object, Reply> ObjectBody(const Exchange& request) {
  json::parse_options options;
  options.allow_invalid_utf8 = true;
  std::error_code ec;
  json::value parsed = json::parse(request.body, ec, {}, options);
  // An empty body fails to parse; "[1]" parses but is no object.
  if (ec || !parsed.is_object()) {
    return std::unexpected(ErrorReply(400, "the body is not a JSON object"));
  }
  return std::move(parsed.as_object());
}

std::expected<std::string, Reply> RequiredText(const json::object& fields, std::string_view key) {
  const json::value* value = fields.if_contains(key);
  if (!value || !value->is_string() || value->as_string().empty()) {
    return std::unexpected(ErrorReply(400, "Field '" + std::string(key) + "' is required"));
  }
  return std::string(value->as_string());
}

std::string TextOr(const json::object& fields, std::string_view key, std::string fallback) {
  const json::value* value = fields.if_contains(key);
  return value && value->is_string() ? std::string(value->as_string()) : std::move(fallback);
}

std::optional<std::string> QueryValue(std::string_view query, std::string_view name) {
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    std::string_view pair = query.substr(start, end - start);
    // The strict size test keeps the index below in range. Asking for "limit" skips "limits=5" and
    // a bare "limit", while "limit=" gives an empty string.
    if (pair.size() > name.size() && pair.substr(0, name.size()) == name &&
        pair[name.size()] == '=') {
      return std::string(pair.substr(name.size() + 1));
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<std::int64_t> ToInteger(std::string_view text) {
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Rejects "", "+5", "12x" and values beyond 64 bits.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::string> BasicCredentials(const Exchange& request) {
  auto header = request.Header("Authorization");
  constexpr std::string_view kScheme = "Basic ";
  if (!header || header->size() < kScheme.size() ||
      !EqualsIgnoringCase(std::string_view(*header).substr(0, kScheme.size()), kScheme)) {
    return std::nullopt;
  }
  return decodeBase64(std::string_view(*header).substr(kScheme.size()));
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter because tolower is undefined for negative char values.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string UtcNow() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

}  // namespace clarid::testserver
