#include "restclient/http/internal/request_head.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>

#include <clarid/core/byte_stream.hpp>
#include "cli/build_stamps.hpp"

namespace clarid::http {
using namespace http_internal;
}

namespace clarid::http {
namespace {

// A client written for a body held as one string does not build: it reads the pieces
// (or the stream) instead of sending a part of the body.
static_assert(!std::is_assignable_v<std::optional<Body>&, std::string>);
static_assert(!std::is_assignable_v<std::optional<Body>&, const char*>);
static_assert(!std::is_constructible_v<std::string, const Body&>);
static_assert(!std::is_convertible_v<const Body&, std::string_view>);

struct HeaderCase {
  Header header;
  std::string error;  // empty when accepted
};

class CheckHeadersTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(CheckHeadersTest, RefusesLineBreaksAndNulWithoutShowingTheValue) {
  const auto& c = GetParam();
  // A valid header comes first, so the faulty one is found only if the check goes past the first
  // entry.
  const auto status = CheckHeaders({{"Accept", "application/json"}, c.header});
  if (c.error.empty()) {
    EXPECT_TRUE(status);
    return;
  }
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().Error(), c.error);
  EXPECT_EQ(status.error().Error().find("secret"), std::string::npos);
}

// The explicit length 7 keeps the NUL and what follows it; without it the string would end at
// "sec" and be accepted. A refused name is quoted with its line break escaped, so the message
// stays on one line. A tab inside a value is allowed.
INSTANTIATE_TEST_SUITE_P(
    Headers, CheckHeadersTest,
    ::testing::Values(
        HeaderCase{{"X-Clarid-Key", "secret\r\nX-Evil: 1"},
                   "invalid header field value for \"X-Clarid-Key\""},
        HeaderCase{{"X-Clarid-Key", "sec\nret"}, "invalid header field value for \"X-Clarid-Key\""},
        HeaderCase{{"X-Clarid-Key", std::string("sec\0ret", 7)},
                   "invalid header field value for \"X-Clarid-Key\""},
        HeaderCase{{"X-A\r\nB", "secret"}, "invalid header field name \"X-A\\r\\nB\""},
        HeaderCase{{"", "secret"}, "invalid header field name \"\""},
        HeaderCase{{"X-Clarid-Key", "secret with\ttab and blanks"}, ""}));

Request Post() {
  Request request;
  request.method = "POST";
  request.url = {"http", "h:81", "/message?x=1"};
  request.headers = {{"Accept", "application/json"}, {"Content-Length", "2"}};
  request.body = Body::Text("{}");
  return request;
}

TEST(RequestHeadTest, OriginFormWithHostAndAgentFirst) {
  EXPECT_EQ(RequestHead(Post(), {}),
            "POST /message?x=1 HTTP/1.1\r\nHost: h:81\r\nUser-Agent: clarid/" +
                std::string(cli::Version) +
                "\r\n"
                "Accept: application/json\r\nContent-Length: 2\r\n\r\n");
}

// The proxy flag puts the whole URL in the request line, while Host still names the target server.
// The credentials come after the caller's headers.
TEST(RequestHeadTest, AbsoluteFormAndProxyCredentialsForAProxy) {
  EXPECT_EQ(
      RequestHead(Post(), {true, "Basic dTpw"}),
      "POST http://h:81/message?x=1 HTTP/1.1\r\nHost: h:81\r\nUser-Agent: clarid/" +
          std::string(cli::Version) +
          "\r\n"
          "Accept: application/json\r\nContent-Length: 2\r\nProxy-Authorization: Basic dTpw\r\n"
          "\r\n");
}

TEST(RequestHeadTest, StreamedBodyIsChunkedAndCallersAgentWins) {
  Request request;
  request.method = "PUT";
  request.url = {"https", "h", ""};
  request.headers = {{"User-Agent", "mine"}};
  request.body = Body::Streamed(std::make_shared<StringSource>("x"));
  EXPECT_EQ(RequestHead(request, {}),
            "PUT / HTTP/1.1\r\nHost: h\r\nUser-Agent: mine\r\nTransfer-Encoding: chunked\r\n\r\n");
}

// Clearing the headers removes the declared length, so the 2 must come from the body "{}" itself.
TEST(RequestHeadTest, UndeclaredLengthOfMemoryBodyIsAdded) {
  Request request = Post();
  request.headers.clear();
  EXPECT_NE(RequestHead(request, {}).find("\r\nContent-Length: 2\r\n\r\n"), std::string::npos);
}

TEST(AsksToCloseTest, SeesConnectionCloseInAnyCase) {
  Request request = Post();
  EXPECT_FALSE(AsksToClose(request));
  request.headers.emplace_back("connection", "Close");
  EXPECT_TRUE(AsksToClose(request));
}

}  // namespace
}  // namespace clarid::http
