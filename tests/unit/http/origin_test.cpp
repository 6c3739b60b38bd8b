#include "restclient/http/internal/origin.hpp"

#include <gtest/gtest.h>

namespace clarid::http {
using namespace http_internal;
}

namespace clarid::http {
namespace {

struct OriginCase {
  RequestUrl url;
  std::string host_port;  // expected Origin::HostPort(), or empty when refused
  std::string error;
};

class OriginOfTest : public ::testing::TestWithParam<OriginCase> {};

TEST_P(OriginOfTest, SplitsAuthorityOrRefuses) {
  const auto& c = GetParam();
  const auto origin = OriginOf(c.url);
  if (c.error.empty()) {
    ASSERT_TRUE(origin) << origin.error().Error();
    EXPECT_EQ(origin->HostPort(), c.host_port);
  } else {
    ASSERT_FALSE(origin);
    EXPECT_EQ(origin.error().Error(), c.error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Urls, OriginOfTest,
    ::testing::Values(
        OriginCase{{"http", "example.com", "/"}, "example.com:80", ""},
        OriginCase{{"https", "Example.COM", "/"}, "example.com:443", ""},
        OriginCase{{"HTTP", "h:8080", "/"}, "h:8080", ""},
        OriginCase{{"http", "h:", "/"}, "h:80", ""},
        OriginCase{{"http", "Push.Example-1.ORG:08080", "/"}, "push.example-1.org:8080", ""},
        OriginCase{{"http", "h:80:1", "/"}, "", "invalid port \":80:1\" after host"},
        OriginCase{{"http", "h%41:80", "/"}, "h%41:80", ""},
        OriginCase{{"https", "[::1]:8443", "/"}, "[::1]:8443", ""},
        OriginCase{{"https", "[::1]", "/"}, "[::1]:443", ""},
        OriginCase{{"ftp", "h", "/message"}, "", "unsupported protocol scheme \"ftp\""},
        OriginCase{{"", "h", "/"}, "", "unsupported protocol scheme \"\""},
        OriginCase{{"https", "", "/message"}, "", "no Host in request URL"},
        // An address typed without "http://" gets a hint of what was probably meant.
        OriginCase{
            {"localhost", "", "/8080/message"},
            "",
            "unsupported protocol scheme \"localhost\"; did you mean http://localhost:8080?"},
        OriginCase{
            {"localhost", "", "/80x/message"}, "", "unsupported protocol scheme \"localhost\""},
        OriginCase{{"https", "", "/push.example.org/base/message"},
                   "",
                   "no Host in request URL; did you mean https://push.example.org?"},
        OriginCase{{"https", "", "/a%20b/message"}, "", "no Host in request URL"},
        OriginCase{{"http", ":80", "/"}, "", "no Host in request URL"},
        OriginCase{{"http", "h:99999", "/"}, "", "invalid port \":99999\" after host"},
        OriginCase{{"http", "h:x1", "/"}, "", "invalid port \":x1\" after host"},
        OriginCase{{"http", "[::1", "/"}, "", "missing ']' in host"},
        OriginCase{{"http", "127.0.0.1:8O80", "/"}, "", "invalid port \":8O80\" after host"},
        OriginCase{{"http", "[::1]x", "/"}, "", "invalid host \"[::1]x\""},
        OriginCase{{"http", "[::g]:80", "/"}, "", "invalid IP-literal \"[::g]\""},
        OriginCase{{"http", "a b:80", "/"}, "", "invalid character \" \" in host name"},
        OriginCase{{"http", "u@h", "/"}, "", "invalid host \"u@h\""}));

TEST(RequestErrorTest, NamesMethodInWordCaseAndQuotesTheUrl) {
  const RequestUrl url{"http", "127.0.0.1:1", "/message"};
  EXPECT_EQ(RequestError("POST", url, "connection refused").Error(),
            "Post \"http://127.0.0.1:1/message\": connection refused");
  EXPECT_EQ(MethodWord("DELETE"), "Delete");
  EXPECT_EQ(MethodWord("get"), "Get");
}

}  // namespace
}  // namespace clarid::http
