// Proxies taken from the environment the way common HTTP clients read it:
// http_proxy for http, https_proxy for https (upper case too, lower case first;
// HTTP_PROXY is ignored in a CGI program, where a request header could have set it),
// and no_proxy with host names, domain suffixes, addresses and "*".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <clarid/core/error_value.hpp>
#include "restclient/http/internal/origin.hpp"

namespace clarid::http_internal {

struct ProxyServer {
  Origin origin;                             // always scheme http
  std::optional<std::string> authorization;  // "Basic ..." from credentials in its URL
  // Tells connections through different proxies apart in the pool.
  std::string Key() const;
};

class ProxySettings {
 public:
  using Getenv = std::function<std::optional<std::string>(std::string_view)>;

  static ProxySettings FromEnvironment(const Getenv& getenv);

  // The proxy that a request to this origin goes through, none when it goes direct,
  // or the error of a proxy address that cannot be used.
  Result<std::optional<ProxyServer>> ProxyFor(const Origin& target) const;

 private:
  bool Exempt(const Origin& target) const;

  std::string http_proxy_;
  std::string https_proxy_;
  std::vector<std::string> no_proxy_;  // lower case, without leading dots or brackets
};

// Parses "http://user:pass@host:port", "host:port" (http assumed) and the like.
Result<ProxyServer> ParseProxyUrl(std::string_view text);

}  // namespace clarid::http_internal
