#include "restclient/http/internal/redirect.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <clarid/core/byte_stream.hpp>

namespace clarid::http {
using namespace http_internal;
}

namespace clarid::http {
namespace {

struct LocationCase {
  std::string location;
  std::string expected;  // the resolved URL
};

class ResolveLocationTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(ResolveLocationTest, ResolvesAgainstTheCurrentUrl) {
  // The path has a folder and the URL a query, so the cases show what a reference replaces: "next"
  // takes the place of "message" within /notify/, "?y=3" leaves the path alone, and x=1 survives
  // in none of them.
  const RequestUrl base{"http", "h:8080", "/notify/message?x=1"};
  const auto url = ResolveLocation(base, GetParam().location);
  ASSERT_TRUE(url) << url.error().Error();
  EXPECT_EQ(url->String(), GetParam().expected);
}

// In "../../../a/./b/../c" the first ".." leaves /notify/ for the root and the next two have
// nowhere to go; "." vanishes and ".." cancels b, leaving /a/c. A final dot segment keeps its
// slash, as in /b/, and a URL without a path gets "/".
INSTANTIATE_TEST_SUITE_P(
    References, ResolveLocationTest,
    ::testing::Values(LocationCase{"/other", "http://h:8080/other"},
                      LocationCase{"next", "http://h:8080/notify/next"},
                      LocationCase{"../up?q=2", "http://h:8080/up?q=2"},
                      LocationCase{"?y=3", "http://h:8080/notify/message?y=3"},
                      LocationCase{"//elsewhere:81/p", "http://elsewhere:81/p"},
                      LocationCase{"https://s.test/a#frag", "https://s.test/a"},
                      LocationCase{"https://s.test", "https://s.test/"},
                      // Dot segments go, and none climbs above the root.
                      LocationCase{"../../next", "http://h:8080/next"},
                      LocationCase{"../../../a/./b/../c", "http://h:8080/a/c"},
                      LocationCase{"/../x/..", "http://h:8080/"},
                      LocationCase{"..", "http://h:8080/"},
                      LocationCase{"http://o/./a/../../b/.", "http://o/b/"}));

TEST(ResolveLocationTest, RefusesWhatIsNoReference) {
  const auto url = ResolveLocation(RequestUrl{"http", "h", "/"}, "http://[::1/x");
  ASSERT_FALSE(url);
  EXPECT_EQ(url.error().Error(), "failed to parse Location header \"http://[::1/x\"");
}

Request PostWithBody() {
  Request request;
  request.method = "POST";
  request.url = {"http", "h", "/message"};
  request.headers = {{"Accept", "application/json"},
                     {"Content-Type", "application/json"},
                     {"Content-Length", "3"},
                     {"X-Clarid-Key", "secret"}};
  request.body = Body::Text("{}\n");
  return request;
}

struct RedirectCase {
  int status;
  std::string method_before;
  std::string method_after;
  bool keeps_body;
};

class NextRequestTest : public ::testing::TestWithParam<RedirectCase> {};

TEST_P(NextRequestTest, RewritesMethodAndBodyByStatus) {
  const auto& c = GetParam();
  Request request = PostWithBody();
  request.method = c.method_before;
  const auto next = NextRequest(request, c.status, "/moved");
  // Two layers: the outer value tells whether NextRequest succeeded, the inner one whether there
  // is a request to send.
  ASSERT_TRUE(next && *next);
  const Request& moved = **next;
  EXPECT_EQ(moved.method, c.method_after);
  EXPECT_EQ(moved.url.String(), "http://h/moved");
  EXPECT_EQ(moved.body.has_value(), c.keeps_body);
  const bool has_type =
      std::ranges::any_of(moved.headers, [](const Header& h) { return h.first == "Content-Type"; });
  EXPECT_EQ(has_type, c.keeps_body);
  EXPECT_EQ(moved.headers.size(), c.keeps_body ? 4u : 2u);  // Accept and the key stay
}

// HEAD is the exception to the change to GET: after a 303 it stays HEAD, since a GET would bring a
// body the caller did not ask for.
INSTANTIATE_TEST_SUITE_P(Statuses, NextRequestTest,
                         ::testing::Values(RedirectCase{301, "POST", "GET", false},
                                           RedirectCase{302, "PUT", "GET", false},
                                           RedirectCase{303, "DELETE", "GET", false},
                                           RedirectCase{303, "HEAD", "HEAD", false},
                                           RedirectCase{307, "POST", "POST", true},
                                           RedirectCase{308, "PUT", "PUT", true}));

// The star skips the success layer, so these checks mean "nothing to follow", not "failed". 304 is
// in the 3xx range and still no redirect, even with a Location.
TEST(NextRequestTest, AnswerStandsWithoutLocationOrForOtherStatuses) {
  const Request request = PostWithBody();
  EXPECT_FALSE(*NextRequest(request, 301, std::nullopt));
  EXPECT_FALSE(*NextRequest(request, 200, "/moved"));
  EXPECT_FALSE(*NextRequest(request, 304, "/moved"));
}

TEST(NextRequestTest, StreamedBodyIsNotSentAgain) {
  Request request = PostWithBody();
  request.body = Body::Streamed(std::make_shared<StringSource>("data"));
  EXPECT_FALSE(*NextRequest(request, 307, "/moved"));
  const auto rewritten = NextRequest(request, 303, "/moved");
  ASSERT_TRUE(*rewritten);
  EXPECT_FALSE((*rewritten)->body);
}

TEST(DropCredentialsTest, RemovesKeyAndAuthorizationInAnyCase) {
  Request request;
  request.headers = {{"x-clarid-key", "a"}, {"Accept", "b"}, {"AUTHORIZATION", "c"}};
  DropCredentials(request);
  ASSERT_EQ(request.headers.size(), 1u);
  EXPECT_EQ(request.headers[0].first, "Accept");
}

}  // namespace
}  // namespace clarid::http
