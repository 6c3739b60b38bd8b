// Proxies from the environment: reading http_proxy, https_proxy and no_proxy, and the
// choice of proxy for one origin.
#include "restclient/http/internal/proxy_settings.hpp"

#include <arpa/inet.h>

#include <array>
#include <boost/url/parse.hpp>

#include "core/internal/ascii.hpp"
#include "core/internal/base64.hpp"

namespace clarid {
using namespace core_internal;
}

namespace clarid::http_internal {
namespace {

std::string firstSet(const ProxySettings::Getenv& getenv,
                     std::initializer_list<std::string_view> names) {
  for (const auto name : names) {
    if (auto value = getenv(name); value && !value->empty()) return *value;
  }
  return {};
}

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// The bytes of an IPv4 or IPv6 address, or none for a host name.
std::optional<std::array<unsigned char, 16>> addressBytes(const std::string& host) {
  std::array<unsigned char, 16> bytes{};
  if (inet_pton(AF_INET6, host.c_str(), bytes.data()) == 1) return bytes;
  bytes.fill(0);
  if (inet_pton(AF_INET, host.c_str(), bytes.data()) == 1) {
    bytes[15] = 4;  // keeps an IPv4 address apart from the IPv6 one with the same leading bytes
    return bytes;
  }
  return std::nullopt;
}

// The address as an error line may show it: user information, which may hold a
// password, becomes "***". Everything up to the last "@" counts as such, since the
// address may be broken anywhere.
std::string redacted(std::string_view text) {
  const auto at = text.rfind('@');
  if (at == std::string_view::npos) return std::string(text);
  const auto scheme_end = text.find("://");
  const std::size_t start =
      scheme_end == std::string_view::npos || scheme_end > at ? 0 : scheme_end + 3;
  return std::string(text.substr(0, start)) + "***" + std::string(text.substr(at));
}

ErrorValue invalidProxyAddress(std::string_view text) {
  return MakeError("invalid proxy address \"" + redacted(text) + "\"");
}

}  // namespace

std::string ProxyServer::Key() const {
  return origin.HostPort() + (authorization ? " " + *authorization : "");
}

Result<ProxyServer> ParseProxyUrl(std::string_view text) {
  std::string full(text);
  if (full.find("://") == std::string::npos) full = "http://" + full;
  const auto parsed = boost::urls::parse_uri(full);
  // The URL library ends a host early and makes the rest a path ("h:80x" as port 80):
  // a path must begin with "/".
  if (!parsed || (!parsed->encoded_path().empty() && !parsed->encoded_path().starts_with('/'))) {
    return Fail(invalidProxyAddress(text));
  }
  if (AsciiLower(parsed->scheme()) != "http") {
    return Fail("unsupported proxy scheme \"" + std::string(parsed->scheme()) + "\"");
  }
  auto origin =
      OriginOf(http::RequestUrl{"http", std::string(parsed->encoded_host_and_port()), "/"});
  if (!origin) return Fail(invalidProxyAddress(text));
  ProxyServer proxy{*origin, std::nullopt};
  if (parsed->has_userinfo()) {
    proxy.authorization = "Basic " + Base64(parsed->user() + ":" + parsed->password());
  }
  return proxy;
}

ProxySettings ProxySettings::FromEnvironment(const Getenv& getenv) {
  ProxySettings settings;
  if (getenv("REQUEST_METHOD")) {
    settings.http_proxy_ = firstSet(getenv, {"http_proxy"});
  } else {
    settings.http_proxy_ = firstSet(getenv, {"http_proxy", "HTTP_PROXY"});
  }
  settings.https_proxy_ = firstSet(getenv, {"https_proxy", "HTTPS_PROXY"});
  const std::string no_proxy = firstSet(getenv, {"no_proxy", "NO_PROXY"});
  std::string_view rest = no_proxy;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    std::string entry = AsciiLower(trim(rest.substr(0, comma)));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (entry.starts_with('[') && entry.ends_with(']')) entry = entry.substr(1, entry.size() - 2);
    while (entry.starts_with('.')) entry.erase(0, 1);
    if (!entry.empty()) settings.no_proxy_.push_back(std::move(entry));
  }
  return settings;
}

bool ProxySettings::Exempt(const Origin& target) const {
  const auto target_address = addressBytes(target.host);
  for (const auto& entry : no_proxy_) {
    if (entry == "*") return true;
    if (target_address) {
      // An address matches only the same address: no suffix matching on digits.
      if (addressBytes(entry) == target_address) return true;
    } else if (target.host == entry ||
               (target.host.size() > entry.size() && target.host.ends_with(entry) &&
                target.host[target.host.size() - entry.size() - 1] == '.')) {
      return true;
    }
  }
  return false;
}

Result<std::optional<ProxyServer>> ProxySettings::ProxyFor(const Origin& target) const {
  const std::string& address = target.scheme == "https" ? https_proxy_ : http_proxy_;
  if (address.empty() || Exempt(target)) return std::optional<ProxyServer>();
  auto proxy = ParseProxyUrl(address);
  if (!proxy) return std::unexpected(proxy.error());
  return std::optional<ProxyServer>(std::move(*proxy));
}

}  // namespace clarid::http_internal
