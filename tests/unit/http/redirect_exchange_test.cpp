// Redirects followed on the wire: methods and bodies, the limit, and the credentials
// that stay behind once a redirect leaves the first origin.
#include <gtest/gtest.h>

#include <clarid/core/byte_stream.hpp>
#include "exchange_support.hpp"
#include "support/loopback_server.hpp"

namespace clarid::http {

using namespace clarid::testsupport;
namespace {

// Answers by target from a table; the server records every request it gets.
class RecordingServer {
 public:
  using Routes = std::map<std::string, std::function<std::string()>>;
  // The handler keeps a pointer to this object and looks the target up at each request, so a reply
  // is made when asked for, not when the table is built. An unlisted target gets a 404.
  explicit RecordingServer(Routes routes)
      : routes_(std::move(routes)), server_(Answering([this](const RecordedRequest& request) {
          const auto route = routes_.find(request.target);
          return route == routes_.end() ? Reply(404, "") : route->second();
        })) {}

  std::vector<RecordedRequest> Requests() const { return server_.Requests(); }
  LoopbackServer& Server() { return server_; }

 private:
  // Declared ahead of server_, so the table exists before the server can answer and is destroyed
  // only after the server whose handler reads it.
  Routes routes_;
  LoopbackServer server_;
};

// Copies both arguments into the closure, which outlives them. The body "moved" lets a test tell a
// returned redirect from the "done" of a followed one.
std::function<std::string()> RedirectTo(int status, std::string location) {
  return [=] { return Reply(status, "moved", {"Location: " + location}); };
}

std::function<std::string()> Ok(std::string body = "done") {
  return [=] { return Reply(200, body); };
}

std::shared_ptr<HttpClient> Client() { return MakeHttpClient(WithEnvironment({})); }

// The length 3 counts the two braces and the line feed of "{}\n", so these headers belong with
// that body. X-Clarid-Key and Authorization are the credentials; Accept is there to survive every
// redirect.
const std::vector<Header> kPostHeaders = {{"Accept", "application/json"},
                                          {"Content-Type", "application/json"},
                                          {"X-Clarid-Key", "token"},
                                          {"Authorization", "Basic dTpw"},
                                          {"Content-Length", "3"}};

struct MethodCase {
  int status;
  std::string method;  // of the second request
  std::string body;    // of the second request
};

class RedirectMethodTest : public ::testing::TestWithParam<MethodCase> {};

TEST_P(RedirectMethodTest, SecondRequestKeepsOrDropsMethodAndBody) {
  const auto& c = GetParam();
  RecordingServer server({{"/message", RedirectTo(c.status, "/moved")}, {"/moved", Ok()}});
  auto response = Client()->Do(
      MakeRequest("POST", server.Server().Authority(), "/message", kPostHeaders, "{}\n"));
  ASSERT_TRUE(response) << response.error().Error();
  EXPECT_EQ((*response)->StatusCode(), 200);
  EXPECT_EQ(ReadAll(**response).value_or("?"), "done");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].method, c.method);
  EXPECT_EQ(requests[1].body, c.body);
  // Headers that describe the body go with it: after a 303 the expected body is empty and both
  // must be absent, after a 307 it is "{}\n" and both must be present.
  EXPECT_EQ(requests[1].Header("Content-Type").has_value(), !c.body.empty());
  EXPECT_EQ(requests[1].Header("Content-Length").has_value(), !c.body.empty());
  EXPECT_EQ(requests[1].Header("X-Clarid-Key"), "token");  // same origin keeps it
  EXPECT_EQ(requests[1].Header("Authorization"), "Basic dTpw");
}

INSTANTIATE_TEST_SUITE_P(Statuses, RedirectMethodTest,
                         ::testing::Values(MethodCase{301, "GET", ""}, MethodCase{302, "GET", ""},
                                           MethodCase{303, "GET", ""},
                                           MethodCase{307, "POST", "{}\n"},
                                           MethodCase{308, "POST", "{}\n"}));

// A body with a lent run is a body in memory: sent again whole, or dropped.
TEST(RedirectTest, LentBodyIsSentAgainOrDroppedWhole) {
  for (const auto& [status, body] : {std::pair{307, "{\"lent\"}"}, std::pair{303, ""}}) {
    RecordingServer server({{"/message", RedirectTo(status, "/moved")}, {"/moved", Ok()}});
    auto request =
        MakeRequest("POST", server.Server().Authority(), "/message", {{"Content-Length", "8"}});
    const auto lent = std::make_shared<const std::string>("lent");
    request.body = Body{{"{\"", *lent, "\"}"}, lent, nullptr};
    auto response = Client()->Do(std::move(request));
    ASSERT_TRUE(response) << response.error().Error();
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, "{\"lent\"}");
    EXPECT_EQ(requests[1].body, body) << status;
  }
}

TEST(RedirectTest, StopsAfterTenRedirects) {
  RecordingServer::Routes routes;
  // Makes /r/0 to /r/10 point each to the next, so the last redirect leads to /r/11, the one
  // target that answers 200.
  for (int hop = 0; hop < 11; ++hop) {
    routes["/r/" + std::to_string(hop)] = RedirectTo(302, "/r/" + std::to_string(hop + 1));
  }
  routes["/r/11"] = Ok();
  RecordingServer server(routes);
  auto client = Client();

  // From /r/1 it takes ten redirects to reach /r/11; from /r/0 eleven.
  auto ten = client->Do(MakeRequest("GET", server.Server().Authority(), "/r/1"));
  ASSERT_TRUE(ten) << ten.error().Error();
  EXPECT_EQ((*ten)->StatusCode(), 200);

  // The tenth redirect leads from /r/9 to /r/10, whose own redirect is one too many, so the error
  // carries the URL that one pointed to, /r/11. It still says Post, the method of the call, though
  // the first 302 turned it into a GET.
  const auto eleven = client->Do(MakeRequest("POST", server.Server().Authority(), "/r/0"));
  ASSERT_FALSE(eleven);
  EXPECT_EQ(eleven.error().Error(),
            "Post \"" + server.Server().Url("/r/11") + "\": stopped after 10 redirects");
}

TEST(RedirectTest, LeavingTheFirstOriginDropsCredentialsForTheRestOfTheCall) {
  // home -> away (another port, so another origin) -> back home. Each server needs
  // the other's address, so the first route reads it once both exist.
  std::string away_url;
  // RedirectTo copies its location, so calling it while the table is built would fix an empty one;
  // the lambda calls it at each request instead. It holds away_url by reference, which is declared
  // ahead of home and so outlives the server.
  RecordingServer home(
      {{"/message", [&] { return RedirectTo(307, away_url)(); }}, {"/back", Ok("home")}});
  RecordingServer away({{"/away", RedirectTo(302, home.Server().Url("/back"))}});
  away_url = away.Server().Url("/away");
  auto chained = Client()->Do(
      MakeRequest("POST", home.Server().Authority(), "/message", kPostHeaders, "{}\n"));
  ASSERT_TRUE(chained) << chained.error().Error();
  EXPECT_EQ(ReadAll(**chained).value_or("?"), "home");

  const auto home_requests = home.Requests();
  const auto away_requests = away.Requests();
  ASSERT_EQ(home_requests.size(), 2u);
  ASSERT_EQ(away_requests.size(), 1u);
  EXPECT_EQ(home_requests[0].Header("X-Clarid-Key"), "token");
  EXPECT_EQ(away_requests[0].body, "{}\n");  // 307 kept the body, not the secrets
  // The second home request goes to the first origin again and still lacks both credentials: once
  // dropped, they are not restored on return. Accept must remain, so a client that dropped all
  // headers would fail too.
  for (const auto& request : {away_requests[0], home_requests[1]}) {
    EXPECT_FALSE(request.Header("X-Clarid-Key")) << request.head;
    EXPECT_FALSE(request.Header("Authorization")) << request.head;
    EXPECT_EQ(request.Header("Accept"), "application/json");
  }
}

TEST(RedirectTest, AnswerToAStreamedBodyIsReturnedNotFollowed) {
  RecordingServer server({{"/upload", RedirectTo(307, "/again")}, {"/again", Ok()}});
  auto request = MakeRequest("POST", server.Server().Authority(), "/upload");
  request.body = Body::Streamed(std::make_shared<StringSource>("image bytes"));
  auto response = Client()->Do(std::move(request));
  ASSERT_TRUE(response) << response.error().Error();
  EXPECT_EQ((*response)->StatusCode(), 307);
  EXPECT_EQ(ReadAll(**response).value_or("?"), "moved");
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(RedirectTest, RedirectWithoutLocationIsTheAnswer) {
  RecordingServer server({{"/x", [] { return Reply(302, "nowhere"); }}});
  auto response = Client()->Do(MakeRequest("GET", server.Server().Authority(), "/x"));
  ASSERT_TRUE(response) << response.error().Error();
  EXPECT_EQ((*response)->StatusCode(), 302);
}

}  // namespace
}  // namespace clarid::http
