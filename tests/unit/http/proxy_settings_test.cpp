#include "restclient/http/internal/proxy_settings.hpp"

#include <gtest/gtest.h>

#include <map>

#include "exchange_support.hpp"

namespace clarid::http {
using namespace http_internal;
}

namespace clarid::http {
namespace {

using Environment = std::map<std::string, std::string>;

ProxySettings SettingsFrom(const Environment& environment) {
  return ProxySettings::FromEnvironment([&](std::string_view name) -> std::optional<std::string> {
    const auto found = environment.find(std::string(name));
    if (found == environment.end()) return std::nullopt;
    return found->second;
  });
}

struct ProxyCase {
  std::string name;
  Environment environment;
  RequestUrl target;
  std::string proxy;  // HostPort of the chosen proxy, empty for a direct request
};

class ProxyChoiceTest : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(ProxyChoiceTest, PicksProxyByScheme) {
  const auto& c = GetParam();
  const auto origin = OriginOf(c.target);
  ASSERT_TRUE(origin);
  const auto proxy = SettingsFrom(c.environment).ProxyFor(*origin);
  ASSERT_TRUE(proxy) << proxy.error().Error();
  EXPECT_EQ(*proxy ? (*proxy)->origin.HostPort() : "", c.proxy);
}

const RequestUrl kHttp{"http", "api.example.com", "/"};
const RequestUrl kHttps{"https", "api.example.com", "/"};

INSTANTIATE_TEST_SUITE_P(
    Environments, ProxyChoiceTest,
    ::testing::Values(
        ProxyCase{"NoVariables", {}, kHttp, ""},
        ProxyCase{"HttpProxyForHttp", {{"http_proxy", "http://p:3128"}}, kHttp, "p:3128"},
        ProxyCase{"HttpProxyNotForHttps", {{"http_proxy", "http://p:3128"}}, kHttps, ""},
        ProxyCase{"HttpsProxyForHttps", {{"https_proxy", "p:8080"}}, kHttps, "p:8080"},
        ProxyCase{"UpperCase", {{"HTTP_PROXY", "http://up:1"}}, kHttp, "up:1"},
        ProxyCase{
            "LowerCaseWins", {{"HTTP_PROXY", "up:1"}, {"http_proxy", "low:2"}}, kHttp, "low:2"},
        ProxyCase{
            "UpperIgnoredInCgi", {{"HTTP_PROXY", "up:1"}, {"REQUEST_METHOD", "GET"}}, kHttp, ""},
        ProxyCase{
            "LowerKeptInCgi", {{"http_proxy", "low:2"}, {"REQUEST_METHOD", "GET"}}, kHttp, "low:2"},
        ProxyCase{"UpperHttpsKeptInCgi",
                  {{"HTTPS_PROXY", "up:1"}, {"REQUEST_METHOD", "GET"}},
                  kHttps,
                  "up:1"},
        ProxyCase{"DefaultPort", {{"http_proxy", "p"}}, kHttp, "p:80"},
        ProxyCase{"LoopbackNotExempt",
                  {{"http_proxy", "p:1"}},
                  RequestUrl{"http", "127.0.0.1:5", "/"},
                  "p:1"},
        ProxyCase{
            "NoProxyHost", {{"http_proxy", "p:1"}, {"no_proxy", "api.example.com"}}, kHttp, ""},
        ProxyCase{"NoProxySuffix",
                  {{"http_proxy", "p:1"}, {"no_proxy", "other, example.com"}},
                  kHttp,
                  ""},
        ProxyCase{
            "NoProxyDotSuffix", {{"http_proxy", "p:1"}, {"NO_PROXY", ".example.com"}}, kHttp, ""},
        ProxyCase{
            "NoProxyPartialLabel", {{"http_proxy", "p:1"}, {"no_proxy", "ple.com"}}, kHttp, "p:1"},
        ProxyCase{"NoProxyStar", {{"http_proxy", "p:1"}, {"no_proxy", "*"}}, kHttp, ""},
        ProxyCase{"NoProxyCaseInsensitive",
                  {{"http_proxy", "p:1"}, {"no_proxy", "API.Example.com"}},
                  kHttp,
                  ""},
        ProxyCase{"NoProxyAddress",
                  {{"http_proxy", "p:1"}, {"no_proxy", "127.0.0.1"}},
                  RequestUrl{"http", "127.0.0.1:5", "/"},
                  ""},
        ProxyCase{"NoProxyAddressNoSuffix",
                  {{"http_proxy", "p:1"}, {"no_proxy", "0.0.1"}},
                  RequestUrl{"http", "127.0.0.1:5", "/"},
                  "p:1"},
        ProxyCase{"NoProxyIpv6",
                  {{"http_proxy", "p:1"}, {"no_proxy", "[::1]"}},
                  RequestUrl{"http", "[0:0::1]:5", "/"},
                  ""},
        ProxyCase{
            "NoProxyOtherHost", {{"http_proxy", "p:1"}, {"no_proxy", "localhost"}}, kHttp, "p:1"}),
    [](const auto& info) { return info.param.name; });

TEST(ProxyUrlTest, CredentialsBecomeBasicAuthorization) {
  const auto proxy = ParseProxyUrl("http://us%40er:p%3Ass@proxy.test:3128");
  ASSERT_TRUE(proxy) << proxy.error().Error();
  EXPECT_EQ(proxy->origin.HostPort(), "proxy.test:3128");
  // "us@er:p:ss" in Base64
  EXPECT_EQ(proxy->authorization, "Basic dXNAZXI6cDpzcw==");
  EXPECT_FALSE(ParseProxyUrl("http://proxy.test")->authorization);
}

TEST(ProxyUrlTest, RefusesOtherSchemes) {
  const auto proxy = ParseProxyUrl("socks5://proxy.test:1080");
  ASSERT_FALSE(proxy);
  EXPECT_EQ(proxy.error().Error(), "unsupported proxy scheme \"socks5\"");
}

// A broken proxy address is named without its user information, which may be a password,
// and a port with letters after its digits is no port.
TEST(ProxyUrlTest, BrokenAddressesAreNamedWithoutCredentials) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://puser:ppass@[::1", "invalid proxy address \"http://***@[::1\""},
      {"puser:ppass@proxy.test:80x", "invalid proxy address \"***@proxy.test:80x\""},
      {"http://u:p@w@proxy.test:99999", "invalid proxy address \"http://***@proxy.test:99999\""},
      {"http://proxy.test:80x", "invalid proxy address \"http://proxy.test:80x\""},
  };
  for (const auto& [address, error] : cases) {
    const auto proxy = ParseProxyUrl(address);
    ASSERT_FALSE(proxy) << address;
    EXPECT_EQ(proxy.error().Error(), error);
  }
  auto client = MakeHttpClient(testsupport::WithEnvironment({{"http_proxy", cases[0].first}}));
  const auto response = client->Do(testsupport::MakeRequest("GET", "127.0.0.1:1", "/"));
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().Error(), "Get \"http://127.0.0.1:1/\": " + cases[0].second);
}

}  // namespace
}  // namespace clarid::http
