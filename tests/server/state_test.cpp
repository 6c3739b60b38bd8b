// The test server's routing in process, and its wire behaviour (keep-alive, recording,
// lifetime) through a real instance.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/json.hpp>

#include <atomic>
#include <thread>

#include "options.hpp"
#include "state.hpp"
#include "support/test_server.hpp"

namespace clarid::testserver {
namespace {

namespace json = boost::json;

// Compared with whole bodies as text, so it also pins the order of the members that ErrorReply
// writes.
constexpr std::string_view kUnauthorized =
    R"({"error":"Unauthorized","errorCode":401,"errorDescription":"you need to provide a valid )"
    R"(access token or user credentials to access this api"})";

// admin:admin and admin:wrong in basic form.
const std::pair<std::string, std::string> kAdmin{"Authorization", "Basic YWRtaW46YWRtaW4="};
const std::pair<std::string, std::string> kWrongPass{"Authorization", "basic YWRtaW46d3Jvbmc="};

// Holds no server of its own: each test builds a ServerState, so ids start from 1 and no messages
// carry over from another test.
class StateTest : public ::testing::Test {
 protected:
  Settings settings() {
    Settings s;
    // Fixed instead of random, so that tests can write the token out in their requests.
    s.app_token = "AppTokenOfTest1";
    return s;
  }
  // Calls Handle directly, on the test's own thread and without a connection, so the Reply is seen
  // before anything turns it into HTTP.
  Reply send(ServerState& state, std::string method, std::string target, HeaderList headers = {},
             std::string body = "") {
    return state.Handle(
        Exchange{std::move(method), std::move(target), std::move(headers), std::move(body)});
  }
};

TEST_F(StateTest, StoresAMessageForAKnownTokenAndListsIt) {
  ServerState state(settings());
  // The header name is in lower case on purpose of matching any case. The id and appid of 0 in the
  // body must be ignored: the reply carries 1 and 1, the first message and the first application.
  Reply created = send(state, "POST", "/message", {{"x-clarid-key", "AppTokenOfTest1"}},
                       R"({"id":0,"appid":0,"message":"hi","title":"T","priority":-2})");
  ASSERT_EQ(created.status, 200) << created.body;
  json::object stored = json::parse(created.body).as_object();
  EXPECT_EQ(stored.at("id"), 1);
  EXPECT_EQ(stored.at("appid"), 1);
  EXPECT_EQ(stored.at("message"), "hi");
  EXPECT_EQ(stored.at("title"), "T");
  EXPECT_EQ(stored.at("priority"), -2);
  EXPECT_TRUE(stored.at("date").as_string().ends_with("Z"));

  // The administrator's password and the application's own token both read the message back, and
  // it must equal the object that the creation returned.
  for (const auto& credentials :
       std::vector<HeaderList>{{kAdmin}, {{"X-Clarid-Key", "AppTokenOfTest1"}}}) {
    Reply listed = send(state, "GET", "/message", credentials);
    ASSERT_EQ(listed.status, 200) << listed.body;
    json::object page = json::parse(listed.body).as_object();
    EXPECT_EQ(page.at("paging").at("size"), 1);
    EXPECT_EQ(page.at("messages").as_array().at(0), stored);
  }
  EXPECT_EQ(send(state, "GET", "/message").body, kUnauthorized);
}

TEST_F(StateTest, RefusesMissingOrUnknownCredentials) {
  ServerState state(settings());
  struct Case {
    std::string method, target;
    // Several of these credentials are valid elsewhere: the administrator's password does not
    // push, and an application's token does not open a user's route. The third case has the right
    // token in the wrong letter case, which must not match.
    HeaderList headers;
  } cases[] = {
      {"POST", "/message", {}},
      {"POST", "/message", {{"X-Clarid-Key", ""}}},
      {"POST", "/message", {{"X-Clarid-Key", "apptokenoftest1"}}},
      {"POST", "/message", {kAdmin}},
      {"GET", "/current/user", {kWrongPass}},
      {"GET", "/current/user", {{"X-Clarid-Key", "AppTokenOfTest1"}}},
      {"POST", "/application", {{"Authorization", "Basic !!"}}},
  };
  for (const auto& c : cases) {
    // The body has what both a message and an application need, so a 401 comes from the
    // credentials and not from a missing field.
    Reply reply = send(state, c.method, c.target, c.headers, R"({"message":"m","name":"n"})");
    EXPECT_EQ(reply.status, 401) << c.method << " " << c.target;
    EXPECT_EQ(reply.body, kUnauthorized);
  }
}

TEST_F(StateTest, CreatedApplicationGetsAFreshTokenThatPushes) {
  ServerState state(settings());
  // Compared as text, so the order of the members counts too. The user has id 1 because the
  // constructor makes it first.
  EXPECT_EQ(send(state, "GET", "/current/user", {kAdmin}).body,
            R"({"id":1,"name":"admin","admin":true})");
  Reply created =
      send(state, "POST", "/application", {kAdmin}, R"({"name":"backup","description":"nightly"})");
  ASSERT_EQ(created.status, 200) << created.body;
  json::object app = json::parse(created.body).as_object();
  std::string token(app.at("token").as_string());
  // The length that freshToken gives; the next check makes sure that the configured token is not
  // handed out again.
  EXPECT_EQ(token.size(), 15u);
  EXPECT_NE(token, "AppTokenOfTest1");
  EXPECT_EQ(app.at("name"), "backup");
  EXPECT_EQ(app.at("description"), "nightly");

  Reply pushed = send(state, "POST", "/message", {{"X-Clarid-Key", token}}, R"({"message":"m"})");
  ASSERT_EQ(pushed.status, 200);
  // The message must belong to the application whose token was sent, not to the one the server
  // started with.
  EXPECT_EQ(json::parse(pushed.body).at("appid"), app.at("id"));
}

TEST_F(StateTest, AnApplicationsImageIsTheFilePartOfAForm) {
  ServerState state(settings());
  const std::pair<std::string, std::string> form{"Content-Type",
                                                 "multipart/form-data; boundary=b0"};
  // The part's headers up to the blank line that ends them. A case adds the file's bytes and the
  // closing "--b0--" line, or leaves one of them out.
  const std::string part =
      "--b0\r\nContent-Disposition: form-data; name=\"file\"; filename=\"logo.png\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n";
  struct Case {
    std::string target;
    HeaderList headers;
    std::string body;
    int status;
  } cases[] = {
      {"/application/1/image", {kAdmin, form}, part + "PNG\r\n--b0--\r\n", 200},
      {"/application/1/image", {form}, part + "PNG\r\n--b0--\r\n", 401},
      {"/application/2/image", {kAdmin, form}, part + "PNG\r\n--b0--\r\n", 404},
      {"/application/x/image", {kAdmin, form}, part + "PNG\r\n--b0--\r\n", 404},
      {"/application/1/image", {kAdmin}, part + "PNG\r\n--b0--\r\n", 400},
      {"/application/1/image", {kAdmin, form}, part + "\r\n--b0--\r\n", 400},
      {"/application/1/image", {kAdmin, form}, part + "PNG", 400},
  };
  for (const auto& c : cases) {
    Reply reply = send(state, "POST", c.target, c.headers, c.body);
    EXPECT_EQ(reply.status, c.status) << c.target << " " << c.body;
  }
  // Uploads once more to look at the reply: the part's filename "logo.png" comes back as
  // "image/logo.png".
  EXPECT_EQ(json::parse(send(state, "POST", "/application/1/image", {kAdmin, form},
                             part + "PNG\r\n--b0--\r\n")
                            .body)
                .at("image"),
            "image/logo.png");
}

TEST_F(StateTest, ConfiguredStatusesAnswerWithAnErrorBodyButRequestsStayInspectable) {
  Settings s = settings();
  s.status_for_path["/version"] = 404;
  ServerState by_path(s);
  // The query is cut off before the lookup, so "/version?x=1" meets the status set for "/version",
  // and the description names the path without it.
  EXPECT_EQ(
      send(by_path, "GET", "/version?x=1").body,
      R"({"error":"Not Found","errorCode":404,"errorDescription":"answering /version with a configured status"})");
  // Other paths are still answered as usual.
  EXPECT_EQ(send(by_path, "GET", "/current/user", {kAdmin}).status, 200);

  // by_path was built from a copy of the settings, so this change does not reach it.
  s.status_for_all = 500;
  ServerState for_all(s);
  // The "{}" has no message, yet the answer is 500 and not 400: the configured status comes before
  // the handler sees the body.
  Reply refused = send(for_all, "POST", "/message", {{"X-Clarid-Key", "AppTokenOfTest1"}}, "{}");
  EXPECT_EQ(refused.status, 500);
  EXPECT_EQ(json::parse(refused.body).at("error"), "Internal Server Error");
  Reply recorded = send(for_all, "GET", "/_requests");
  ASSERT_EQ(recorded.status, 200);
  // One entry, the POST: the request that reads the log is not in it.
  EXPECT_EQ(json::parse(recorded.body).as_array().size(), 1u);
}

TEST_F(StateTest, UnknownRoutesAndBadBodies) {
  ServerState state(settings());
  EXPECT_EQ(send(state, "GET", "/nothing").status, 404);
  // The path exists, but for GET only; method and path are matched together, so this is a 404.
  EXPECT_EQ(send(state, "DELETE", "/version").status, 404);
  // The token is valid, so the 400 is for the JSON that breaks off after its first brace.
  EXPECT_EQ(send(state, "POST", "/message", {{"X-Clarid-Key", "AppTokenOfTest1"}}, "{").status,
            400);
  EXPECT_EQ(send(state, "POST", "/application", {kAdmin}, R"({"description":"x"})").status, 400);
  // Parsed before comparing, so the order of the members does not matter here. The values are the
  // defaults of Settings.
  EXPECT_EQ(json::parse(send(state, "GET", "/version").body),
            json::parse(R"({"version":"2.0.0","commit":"0000000000000000000000000000000000000000",)"
                        R"("buildDate":"2024-01-01-00:00:00"})"));
}

TEST_F(StateTest, ClientTokensReadMessagesAndOpenTheStreamButDoNotPush) {
  Settings s = settings();
  s.client_token = "FixedClientTok1";
  ServerState state(s);
  EXPECT_EQ(send(state, "POST", "/client", {}, R"({"name":"phone"})").body, kUnauthorized);
  // The body is valid JSON but has no "name", which a client must have.
  EXPECT_EQ(send(state, "POST", "/client", {kAdmin}, R"({"nom":"phone"})").status, 400);
  Reply created = send(state, "POST", "/client", {kAdmin}, R"({"name":"phone"})");
  ASSERT_EQ(created.status, 200) << created.body;
  json::object client = json::parse(created.body).as_object();
  const std::string token(client.at("token").as_string());
  EXPECT_EQ(token.size(), 15u);
  // The client configured through client_token already holds id 1.
  EXPECT_EQ(client.at("id"), 2);
  EXPECT_EQ(client.at("name"), "phone");

  const std::pair<std::string, std::string> upgrade{"Upgrade", "WebSocket"};
  struct Case {
    std::string method, target;
    HeaderList headers;
    int status;
  } cases[] = {
      {"GET", "/message", {{"X-Clarid-Key", token}}, 200},
      {"GET", "/message?limit=1", {{"X-Clarid-Key", "FixedClientTok1"}}, 200},
      {"POST", "/message", {{"X-Clarid-Key", token}}, 401},
      {"GET", "/stream", {{"X-Clarid-Key", token}, upgrade}, 101},
      {"GET", "/stream", {{"x-clarid-key", "FixedClientTok1"}, upgrade}, 101},
      {"GET", "/stream", {{"X-Clarid-Key", token}}, 400},
      {"GET", "/stream", {{"X-Clarid-Key", "AppTokenOfTest1"}, upgrade}, 401},
      {"GET", "/stream", {kAdmin, upgrade}, 401},
      {"POST", "/stream", {{"X-Clarid-Key", token}, upgrade}, 404},
  };
  for (const auto& c : cases) {
    Reply reply = send(state, c.method, c.target, c.headers, R"({"message":"m"})");
    EXPECT_EQ(reply.status, c.status) << c.method << " " << c.target << ": " << reply.body;
  }
}

TEST_F(StateTest, PublishesEachCreatedMessageInOrder) {
  ServerState state(settings());
  std::vector<std::string> published;
  // Runs inside Handle on this same thread, so the vector needs no lock and is up to date when
  // send returns.
  state.OnMessageCreated([&](const std::string& message) { published.push_back(message); });
  std::vector<std::string> created;
  // The empty message in the middle is refused. Two messages are left, and the published texts
  // must be the same as the reply bodies, in the same order.
  for (const char* text : {R"({"message":"one"})", R"({"message":""})", R"({"message":"two"})"}) {
    Reply reply = send(state, "POST", "/message", {{"X-Clarid-Key", "AppTokenOfTest1"}}, text);
    if (reply.status == 200) created.push_back(reply.body);
  }
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(published, created);
}

// Two requests on one connection, and the exact bytes of a body as recorded.
TEST(TestServerWire, KeepsConnectionsAliveAndRecordsBodiesByteForByte) {
  namespace asio = boost::asio;
  namespace http = boost::beast::http;
  clarid::testsupport::TestServer server({"--app-token", "WireTokenOfTest"});
  EXPECT_EQ(server.Token(), "WireTokenOfTest");

  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  socket.connect({asio::ip::make_address("127.0.0.1"), server.Port()});
  // Holds a byte that is not valid UTF-8, the line separator U+2028, characters that some JSON
  // writers escape, and a newline at the end. Parsing the body and writing it out again could
  // change any of these.
  const std::string body = "{\"message\":\"a\xff\xe2\x80\xa8<&>\"}\n";
  // Shared by both rounds, because a read may take in bytes beyond the response it returns, and
  // those would be lost with a buffer made anew.
  boost::beast::flat_buffer buffer;
  for (int round = 0; round < 2; ++round) {
    // 11 means HTTP/1.1, where a connection stays open unless one side says otherwise.
    http::request<http::string_body> request{http::verb::post, "/message", 11};
    request.set(http::field::host, server.HostPort());
    request.set("X-Clarid-Key", server.Token());
    request.body() = body;
    // Sets Content-Length from the body, so it has to come after the body is assigned.
    request.prepare_payload();
    http::write(socket, request);
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    EXPECT_EQ(response.result_int(), 200u) << response.body();
    EXPECT_TRUE(response.keep_alive());
  }

  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].target, "/message");
  EXPECT_EQ(requests[1].Header("x-clarid-key"), "WireTokenOfTest");
  EXPECT_EQ(requests[1].body, body);
}

// A subscriber gets pings, then each created message as one text frame in order, and the
// connection ends without a close frame after every K-th message.
TEST(TestServerWire, StreamsMessagesPingsAndDropsAfterK) {
  namespace asio = boost::asio;
  namespace websocket = boost::beast::websocket;
  // The stream is to end after three messages, exactly as many as are pushed below, so the reader
  // sees them all and then the end.
  clarid::testsupport::TestServer server(
      {"--client-token", "StreamClientTok", "--ping-ms", "20", "--drop-streams-after", "3"});
  ASSERT_EQ(server.ClientToken(), "StreamClientTok");
  EXPECT_EQ(server.Token().find(' '), std::string::npos);

  asio::io_context io;
  websocket::stream<asio::ip::tcp::socket> ws(io);
  ws.next_layer().connect({asio::ip::make_address("127.0.0.1"), server.Port()});
  timeval limit{10, 0};  // a read that never ends fails the test instead of hanging it
  ::setsockopt(ws.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  // Must be set before the handshake, since it adds the client's token to the upgrade request
  // itself.
  ws.set_option(websocket::stream_base::decorator(
      [](websocket::request_type& request) { request.set("X-Clarid-Key", "StreamClientTok"); }));
  ws.handshake(server.HostPort(), "/stream");

  // Atomic because the control callback runs on the reader's thread, inside ws.read, while the
  // main thread polls the count.
  std::atomic<int> pings{0};
  ws.control_callback([&](websocket::frame_type kind, boost::beast::string_view) {
    if (kind == websocket::frame_type::ping) ++pings;
  });
  std::vector<std::string> frames;
  boost::beast::error_code ended;
  std::thread reader([&] {
    // Reads until an error of any kind. frames and ended belong to this thread until join, after
    // which the main thread may look at them without a lock.
    for (;;) {
      boost::beast::flat_buffer buffer;
      ws.read(buffer, ended);
      if (ended) return;
      EXPECT_TRUE(ws.got_text());
      frames.push_back(boost::beast::buffers_to_string(buffer.data()));
    }
  });
  // Waits at most about ten seconds (1000 times 10 ms) for a ping, due every 20 ms. Nothing has
  // been pushed yet, so the pings come on an idle stream.
  for (int i = 0; i < 1000 && pings == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GT(pings, 0);
  std::vector<std::string> created;
  for (const char* text : {"one", "two", "three"}) {
    auto answer = server.Request("POST", "/message", {{"X-Clarid-Key", server.Token()}},
                                 std::string(R"({"message":")") + text + "\"}");
    created.push_back(answer.body);
  }
  // Returns once a read has failed, which the server's drop after the third message brings about.
  reader.join();
  EXPECT_EQ(frames, created);
  // The end of the stream without a close frame, not a close handshake nor the read's timeout.
  EXPECT_TRUE(ended == asio::error::eof || ended == asio::error::connection_reset)
      << ended.message();
}

// --drop-first and --fail-first: the first requests meet their fault in turn, each one
// recorded; the inspection routes neither count nor fail.
TEST_F(StateTest, FirstRequestsMeetTheirFaults) {
  Settings s = settings();
  // By number: request 1 is dropped, 2 and 3 get 502 with Retry-After, and 4 is served normally.
  s.faults = {.drop = 1, .fail = 2, .status = 502, .retry_after = "7"};
  ServerState state(s);
  const HeaderList key{{"X-Clarid-Key", "AppTokenOfTest1"}};
  const std::string body = R"({"message":"hi"})";
  EXPECT_TRUE(send(state, "POST", "/message", key, body).close_without_answer);
  // Sits between the drop and the failures to show that an inspection does not use up a turn: two
  // failures must still follow.
  EXPECT_EQ(send(state, "GET", "/_requests").status, 200);
  for (int i = 0; i < 2; ++i) {
    const Reply failed = send(state, "POST", "/message", key, body);
    EXPECT_FALSE(failed.close_without_answer);
    EXPECT_EQ(failed.status, 502);
    EXPECT_EQ(failed.headers, (HeaderList{{"Retry-After", "7"}}));
  }
  const Reply created = send(state, "POST", "/message", key, body);
  EXPECT_EQ(created.status, 200) << created.body;
  // Retry-After belongs to the failed replies and must not stay on later ones.
  EXPECT_TRUE(created.headers.empty());
  // One dropped, two failed and one served make four; the two inspections are not among them.
  EXPECT_EQ(json::parse(send(state, "GET", "/_requests").body).as_array().size(), 4u);
}

TEST(TestServerOptions, FaultFlags) {
  const auto parsed = ParseServerOptions(
      {"--drop-first", "2", "--fail-first", "3", "--fail-status", "504", "--retry-after", "0"});
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->settings.faults.drop, 2);
  EXPECT_EQ(parsed->settings.faults.fail, 3);
  EXPECT_EQ(parsed->settings.faults.status, 504);
  // Kept as text, unlike the counts and the status, and "0" still counts as set.
  EXPECT_EQ(parsed->settings.faults.retry_after, "0");
  // A negative count, a status below the three-digit range and a value that is no number must each
  // be refused.
  for (const auto& wrong : std::vector<std::vector<std::string>>{
           {"--fail-first", "-1"}, {"--fail-status", "99"}, {"--drop-first", "x"}}) {
    EXPECT_FALSE(ParseServerOptions(wrong)) << wrong[0] << " " << wrong[1];
  }
}

TEST(TestServerWire, EndsOnSigterm) {
  clarid::testsupport::TestServer server;
  ASSERT_EQ(::kill(server.Pid(), SIGTERM), 0);
  int status = -1;
  // Blocks until the server process is gone and collects its status, which works only for a child
  // of this process.
  ASSERT_EQ(::waitpid(server.Pid(), &status, 0), server.Pid());
  // WIFEXITED is false for a process that the signal itself killed, so the server has to catch
  // SIGTERM and end on its own with code 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace clarid::testserver
