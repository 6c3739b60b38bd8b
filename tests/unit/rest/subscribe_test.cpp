// The live message stream against servers on loopback: a scripted WebSocket peer for
// what a session looks like on the wire (pings, frames that are no record, the close
// handshake, the ways a connection ends), the test server for the stream as the server
// runs it (messages pushed meanwhile on the same client, refused upgrades), TLS through
// a test authority and a real proxy.
#include <gtest/gtest.h>

#include <clarid/restclient/http/websocket.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/clarid/factory.hpp>
#include <clarid/restclient/http/http_client.hpp>
#include <clarid/restclient/http/websocket.hpp>
#include "cli/build_stamps.hpp"
#include "support/loopback_server.hpp"
#include "support/real_peers.hpp"
#include "support/test_authority.hpp"
#include "support/test_server.hpp"
#include "support/transport_world.hpp"
#include "support/websocket_peer.hpp"

namespace clarid {
namespace {

using testsupport::PeerEnding;
using testsupport::PeerSession;
using testsupport::Tinyproxy;
using testsupport::WebSocketPeer;
namespace message = client::message;
using std::chrono::milliseconds;

// The scripted peers only record this value as the x-clarid-key header, while the test servers are
// started with it as --client-token, so both sides of a subscription agree on one token.
constexpr const char* kToken = "ClientTokenOne1";

// The text is pasted in without JSON escaping, so a quote or backslash in it would break the
// record. The id and the text are the parts that Recorder writes down: MessageJson(1, "first")
// shows up there as "1 first".
std::string MessageJson(int id, const std::string& text) {
  return R"({"id":)" + std::to_string(id) + R"(,"appid":2,"message":")" + text +
         R"(","title":"T","priority":4,"date":"2026-12-21T10:15:02Z"})";
}

// Builds a client whose environment is the given map and nothing else: a variable not in it reads
// as unset, so proxy or certificate settings of the machine running the tests do not leak in. A
// path in the URL becomes the base path of the requests, as the first test shows with /notify/.
std::shared_ptr<client::ClaridREST> RootFor(const std::string& url,
                                            std::map<std::string, std::string> environment = {}) {
  http::HttpClientOptions options;
  // The map is captured by value because the returned client outlives this call and may look up a
  // variable after the parameter is gone.
  options.getenv = [environment](std::string_view name) -> std::optional<std::string> {
    auto found = environment.find(std::string(name));
    if (found == environment.end()) return std::nullopt;
    return found->second;
  };
  auto root = NewClient(ParseURLReference(url).value(), http::MakeHttpClient(options),
                        testsupport::TransportWorld());
  return root;
}

// What a subscriber saw: "open", "N text" per record, "error: ..." per bad frame. It
// cancels its context once it saw `stop_after` records.
struct Recorder {
  // With the default of 0 the recorder never cancels: the count is compared after it was raised,
  // so it is at least 1 by then. Such a subscription ends only through the server, a timeout or
  // the context.
  explicit Recorder(std::size_t stop_after = 0) : stop_after(stop_after) {}

  // Both callbacks hold a pointer to this recorder, so it must stay in place until
  // SubscribeMessages has returned. Nothing guards the list with a lock; the tests read it after
  // the subscription has ended.
  message::MessageSubscriber Subscriber() {
    return {[this] { seen.push_back("open"); },
            [this](Result<std::shared_ptr<model::Message>> received) {
              // A bad frame is noted but not counted, since this branch returns before the count
              // is raised. A limit of 2 therefore means two decoded records, however many errors
              // lie between them.
              if (!received) {
                seen.push_back("error: " + received.error().Error());
                return;
              }
              seen.push_back(std::to_string((*received)->ID) + " " + (*received)->Message);
              // The record is added to the list before the cancellation, so the one that reaches
              // the limit is part of what the test sees. Testing for equality makes the
              // cancellation happen once even if further records come in.
              if (++records == stop_after) context->Cancel();
            }};
  }
  // The context is handed over as it is at the time of this call. A test that wants another one
  // must replace the member first, or the subscription would run on the old context while the
  // callback cancels the new one.
  message::SubscribeMessagesParams Params(milliseconds idle = milliseconds(10000)) {
    return message::NewSubscribeMessagesParams().WithContext(context).WithIdleTimeout(idle);
  }

  std::size_t stop_after;
  std::size_t records = 0;
  // Bounded, so that a subscription that never ends fails the test instead of hanging it.
  std::shared_ptr<Context> context = Context::WithTimeout(std::chrono::seconds(10));
  std::vector<std::string> seen;
};

// Cancelling is the orderly way out: the subscription returns success, and the peer gets a close
// frame with code 1000. Frames that cannot be decoded are reported between the good ones and do
// not end the stream.
TEST(SubscribeTest, ASessionAnswersPingsReportsBadFramesAndClosesWhenCancelled) {
  // Declared before the peer, so it is destroyed after it: the script holds it by reference and
  // fulfils it while the peer runs.
  std::promise<PeerEnding> ended;
  WebSocketPeer peer([&](PeerSession& session) {
    session.Ping("p1");
    session.Send(MessageJson(1, "first"));
    session.Send("not a record");
    session.Send(R"({"id":"two"})");
    session.Send(MessageJson(3, "third"));
    // SubscribeMessages blocks the test's thread, so the script runs beside it. What the peer read
    // up to the end of the connection, the pongs and the close code, travels back through the
    // promise.
    ended.set_value(session.ReadToEnd());
  });
  // Of the four data frames the script sends, the first and the last decode, so the limit of 2 is
  // reached at id 3. Together with "open" and two errors that makes the five entries expected
  // below.
  Recorder recorder(2);
  const auto params = recorder.Params();
  auto root = RootFor("http://127.0.0.1:" + std::to_string(peer.Port()) + "/notify/");
  auto status =
      root->Message->SubscribeMessages(&params, auth::TokenAuth(kToken), recorder.Subscriber());

  ASSERT_TRUE(status) << status.error().Error();
  ASSERT_EQ(recorder.seen.size(), 5u);
  EXPECT_EQ(recorder.seen[0], "open");
  EXPECT_EQ(recorder.seen[1], "1 first");
  EXPECT_TRUE(recorder.seen[2].starts_with("error: ")) << recorder.seen[2];
  EXPECT_TRUE(recorder.seen[3].starts_with("error: ")) << recorder.seen[3];
  EXPECT_EQ(recorder.seen[4], "3 third");
  auto peer_saw = ended.get_future();
  // A bounded wait, because get() alone would hang the test if the script never came to its end.
  ASSERT_EQ(peer_saw.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  const PeerEnding ending = peer_saw.get();
  EXPECT_EQ(ending.pongs, std::vector<std::string>{"p1"});
  EXPECT_EQ(ending.close_code, 1000) << "no close frame came from the subscriber";

  const auto upgrades = peer.Upgrades();
  ASSERT_EQ(upgrades.size(), 1u);
  // The base path ends in a slash and the operation's path starts with one; joined they must give
  // a single slash, /notify/stream and not /notify//stream.
  EXPECT_EQ(upgrades[0].at(":target"), "/notify/stream");
  EXPECT_EQ(upgrades[0].at("host"), "127.0.0.1:" + std::to_string(peer.Port()));
  EXPECT_EQ(upgrades[0].at("x-clarid-key"), kToken);
  EXPECT_EQ(upgrades[0].at("user-agent"), "clarid/" + std::string(cli::Version));
}

// One way for a stream to end. The cause is the error text after the prefix with the stream's URL,
// and an idle time of 0 means no limit. The context's timeout stands last so that cases content
// with ten seconds can leave it out.
struct EndingCase {
  std::string name;
  WebSocketPeer::Script script;
  milliseconds idle;
  std::string cause;
  milliseconds context_timeout = milliseconds(10000);
};

class SubscribeEndingTest : public ::testing::TestWithParam<EndingCase> {};

// The recorder has no limit here, so nothing cancels the context and the ending must come from the
// script, the idle time or the context's deadline. Each of these is an error, unlike a
// cancellation, even when the server closes with the normal code 1000.
TEST_P(SubscribeEndingTest, EndsWithAnErrorThatSaysWhy) {
  const auto& c = GetParam();
  WebSocketPeer peer(c.script);
  Recorder recorder;
  // Must come before Params, which passes on the context held at that moment.
  recorder.context = Context::WithTimeout(c.context_timeout);
  const auto params = recorder.Params(c.idle);
  const std::string address = "127.0.0.1:" + std::to_string(peer.Port());
  auto status =
      RootFor("http://" + address)
          ->Message->SubscribeMessages(&params, auth::TokenAuth(kToken), recorder.Subscriber());
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().Error(), "Get \"ws://" + address + "/stream\": " + c.cause);
  EXPECT_EQ(recorder.seen.front(), "open");
  // A close frame's code reaches a program that branches on it; other endings have none.
  const auto* closed = status.error().As<http::WebSocketClosedError>();
  const bool by_close_frame = c.cause.starts_with("closed by the server (");
  ASSERT_EQ(closed != nullptr, by_close_frame);
  if (closed) {
    // The prefix "closed by the server (" is 22 characters long, so the four digits of the code
    // start at index 22: "closed by the server (1001 going away)" gives 1001.
    EXPECT_EQ(closed->CloseCode(), std::stoi(c.cause.substr(22, 4)));
  }
}

// A 101 that names what the client never offered is no switch the client can follow.
TEST(SubscribeTest, ASwitchWithAnUnofferedExtensionOrSubprotocolFails) {
  const struct {
    std::string field, value, cause;
  } cases[] = {
      {"Sec-WebSocket-Extensions", "permessage-deflate; client_max_window_bits",
       "the server switched protocols with the extension permessage-deflate, which the client "
       "did not offer"},
      {"Sec-WebSocket-Protocol", "chat",
       "the server switched protocols with the subprotocol chat, which the client did not offer"},
  };
  for (const auto& c : cases) {
    WebSocketPeer peer([](PeerSession& session) {
      // Sent straight after the switch, so that the empty list below shows two things: the stream
      // was not reported as open, and a message that came with it was not delivered.
      session.Send(MessageJson(1, "compressed, perhaps"));
      session.ReadToEnd();
    });
    // Set before the client connects, so that the answer to its upgrade carries the field. For the
    // extension the expected error names permessage-deflate alone, without the parameter after the
    // semicolon.
    peer.AnswerWith({{c.field, c.value}});
    Recorder recorder;
    const auto params = recorder.Params();
    const std::string address = "127.0.0.1:" + std::to_string(peer.Port());
    auto status =
        RootFor("http://" + address)
            ->Message->SubscribeMessages(&params, auth::TokenAuth(kToken), recorder.Subscriber());
    ASSERT_FALSE(status) << c.field;
    EXPECT_EQ(status.error().Error(), "Get \"ws://" + address + "/stream\": " + c.cause);
    EXPECT_EQ(status.error().Kind(), ErrorKind::kProtocolError);
    EXPECT_TRUE(recorder.seen.empty()) << c.field;
  }
}

// The function at the end turns the case's name into part of the test's name, for which GoogleTest
// wants unique names without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubscribeEndingTest,
    ::testing::Values(
        EndingCase{"DroppedWithoutCloseFrame",
                   [](PeerSession& session) {
                     session.Send(MessageJson(1, "one"));
                     // The connection ends without a close frame, so the error is a plain EOF and
                     // carries no WebSocketClosedError, although a message was delivered before
                     // it.
                     session.Drop();
                   },
                   milliseconds(10000), "EOF"},
        EndingCase{"ClosedByTheServer",
                   [](PeerSession& session) { session.Close(1001, "going away"); },
                   milliseconds(10000), "closed by the server (1001 going away)"},
        // Its close answered, the server keeps the connection: it is ended within a
        // second, not held until the idle time.
        EndingCase{"ClosedButKeptOpenByTheServer",
                   [](PeerSession& session) { session.CloseAndHold(1001); }, milliseconds(10000),
                   "closed by the server (1001)", milliseconds(3000)},
        EndingCase{"RefusedByTheServersPolicy",
                   [](PeerSession& session) { session.Close(1008, "token revoked"); },
                   milliseconds(10000), "closed by the server (1008 token revoked)"},
        EndingCase{"SilentForTheIdleTime", [](PeerSession& session) { session.ReadToEnd(); },
                   milliseconds(100), "no frame and no ping for 100ms"},
        EndingCase{"PingsKeepASilentStreamAlive",
                   [](PeerSession& session) {
                     // 200 ms of silence but for pings, each well within the
                     // 100 ms limit even on a loaded machine.
                     for (int i = 0; i < 20; ++i) {
                       session.Ping("");
                       std::this_thread::sleep_for(milliseconds(10));
                     }
                     // With an empty reason the expected text ends right after the code, "(1000)",
                     // without a trailing space. Had the pings not restarted the idle time, the
                     // 100 ms limit would have ended the stream before this close was sent.
                     session.Close(1000, "");
                   },
                   milliseconds(100), "closed by the server (1000)"},
        EndingCase{"NoIdleLimitWaitsOutASilence",
                   [](PeerSession& session) {
                     // If 0 were taken as a limit of no time at all, the stream would end during
                     // this silence with the idle error and never see the close frame.
                     std::this_thread::sleep_for(milliseconds(200));
                     session.Close(1000, "");
                   },
                   milliseconds(0), "closed by the server (1000)"},
        EndingCase{"ContextDeadlinePasses", [](PeerSession& session) { session.ReadToEnd(); },
                   milliseconds(10000), "context deadline exceeded", milliseconds(100)}),
    [](const auto& info) { return info.param.name; });

// Each frame is handed over as the server sent it too, every member kept, on one line;
// a frame that is no record keeps its text beside the error.
TEST(SubscribeTest, FramesAsSentKeepEveryMember) {
  // The line break between two members checks the joining into one line. The string inside "x"
  // holds a bracket, a brace and an escaped quote, which must come through as they are and not be
  // taken for the end of the record.
  const std::string with_extras =
      "{\"id\":1,\"appid\":2,\"message\":\"m\",\"title\":\"\",\"priority\":0,\r\n"
      "  \"date\":\"2026-12-21T10:15:02Z\",\"extras\":{\"client::display\":{\"contentType\":"
      "\"text/markdown\"},\"x\":[1,\"]}\\\"\"]}}";
  WebSocketPeer peer([&](PeerSession& session) {
    session.Send(with_extras);
    session.Send("not a record");
    session.Send(MessageJson(3, "third"));
    session.ReadToEnd();
  });
  std::vector<std::string> seen;
  auto context = Context::WithTimeout(std::chrono::seconds(10));
  // Only the callback for frames as sent is filled in, so this also covers a subscriber without
  // on_open.
  message::MessageSubscriber subscriber;
  subscriber.on_message_as_sent = [&](Result<std::shared_ptr<model::Message>> message,
                                      std::string text) {
    seen.push_back((message ? std::to_string((*message)->ID) : "error") + " " + text);
    if (message && (*message)->ID == 3) context->Cancel();
  };
  const auto params = message::NewSubscribeMessagesParams().WithContext(context);
  auto status = RootFor("http://127.0.0.1:" + std::to_string(peer.Port()))
                    ->Message->SubscribeMessages(&params, auth::TokenAuth(kToken), subscriber);
  ASSERT_TRUE(status) << status.error().Error();
  // Only the carriage return and the line feed go; the two spaces that began the second line stay,
  // so the text is otherwise unchanged.
  std::string one_line = with_extras;
  std::erase(one_line, '\r');
  std::erase(one_line, '\n');
  EXPECT_EQ(seen, (std::vector<std::string>{"1 " + one_line, "error not a record",
                                            "3 " + MessageJson(3, "third")}));
}

// A server that takes the connection but never answers the upgrade: the parameters'
// timeout ends the wait, also when the subscription has a context of its own.
TEST(SubscribeTest, TheTimeoutBoundsTheOpening) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The zeroed address leaves the port at 0, which lets the system choose a free one; getsockname
  // reads it back for the URL.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);  // connections wait in the backlog, unanswered
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string authority = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  Recorder recorder;
  // The recorder's own context would allow ten seconds, so the shorter limit of 100 ms has to be
  // the one that ends the wait. The kernel completes connections in the backlog by itself, so it
  // is the missing answer that is waited for, not the connect.
  const auto params = recorder.Params().WithTimeout(milliseconds(100));
  auto status =
      RootFor("http://" + authority)
          ->Message->SubscribeMessages(&params, auth::TokenAuth(kToken), recorder.Subscriber());
  ::close(listener);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().Error(),
            "Get \"ws://" + authority + "/stream\": context deadline exceeded");
  EXPECT_TRUE(recorder.seen.empty());
}

// Messages pushed through the same root client from another thread while the
// subscription runs arrive all, in order; a dropped stream ends the subscription.
TEST(SubscribeTest, StreamsWhatIsPushedMeanwhileOnTheSameClient) {
  testsupport::TestServer server({"--client-token", kToken, "--ping-ms", "5"});
  auto root = RootFor(server.Url());
  constexpr int kCount = 100;
  Recorder recorder(kCount);
  // Lives outside the callback that starts it, so that the test can join it after the subscription
  // has ended.
  std::thread pusher;
  auto subscriber = recorder.Subscriber();
  // Pushing starts only once the stream is open, so no message can go out before there is a
  // subscriber for it. It runs on a thread of its own so that the callback returns and the stream
  // is read meanwhile. Since this replaces the recorder's callback, it has to note "open" itself.
  subscriber.on_open = [&] {
    recorder.seen.push_back("open");
    pusher = std::thread([&] {
      for (int i = 1; i <= kCount; ++i) {
        auto body = std::make_shared<model::Message>();
        body->Message = "m" + std::to_string(i);
        const auto params = message::NewCreateMessageParams().WithBody(body);
        auto pushed = root->Message->CreateMessage(&params, auth::TokenAuth(server.Token()));
        // A failed assertion here leaves only the thread's function. The recorder then never
        // reaches its limit, and the context's ten seconds end the subscription with an error.
        ASSERT_TRUE(pushed) << pushed.error().Error();
      }
    });
  };
  const auto params = recorder.Params();
  auto status = root->Message->SubscribeMessages(&params, auth::TokenAuth(kToken), subscriber);
  // Joined before the first assertion, because a failing one returns from the test, and destroying
  // a thread that is still joinable terminates the program. It is not joinable if the stream never
  // opened.
  if (pusher.joinable()) pusher.join();
  ASSERT_TRUE(status) << status.error().Error();
  std::vector<std::string> expected{"open"};
  for (int i = 1; i <= kCount; ++i) {
    // The server is fresh and a single thread pushes, so ids and texts count up together from "1
    // m1" to "100 m100".
    expected.push_back(std::to_string(i) + " m" + std::to_string(i));
  }
  EXPECT_EQ(recorder.seen, expected);
}

TEST(SubscribeTest, AStreamDroppedByTheServerEndsTheSubscription) {
  testsupport::TestServer server({"--client-token", kToken, "--drop-streams-after", "2"});
  auto root = RootFor(server.Url());
  Recorder recorder;
  auto subscriber = recorder.Subscriber();
  // The messages are pushed from within the callback, when the stream is already open. This
  // version does not record "open", which is why the expected list starts with "1 one".
  subscriber.on_open = [&] {
    for (const char* text : {"one", "two"}) {
      server.Request("POST", "/message", {{"X-Clarid-Key", server.Token()}},
                     std::string(R"({"message":")") + text + "\"}");
    }
  };
  const auto params = recorder.Params();
  auto status = root->Message->SubscribeMessages(&params, auth::TokenAuth(kToken), subscriber);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().Error(), "Get \"ws://" + server.HostPort() + "/stream\": EOF");
  EXPECT_EQ(recorder.seen, (std::vector<std::string>{"1 one", "2 two"}));
}

// A proxy in front of the server refuses with a page of its own: still the stream's
// record of that status, so a watcher stops instead of retrying.
TEST(SubscribeTest, AProxysRefusalPageIsTheStreamsRecord) {
  testsupport::LoopbackServer server(
      testsupport::Answering([](const testsupport::RecordedRequest&) {
        return testsupport::Reply(401, "<html><title>401 Authorization Required</title></html>",
                                  {"Content-Type: text/html"});
      }));
  Recorder recorder;
  auto status =
      RootFor(server.Url(""))
          ->Message->SubscribeMessages(nullptr, auth::TokenAuth(kToken), recorder.Subscriber());
  ASSERT_FALSE(status);
  EXPECT_NE(status.error().As<message::StreamMessagesUnauthorized>(), nullptr);
  // The page cannot be decoded as an error record, so the text names its content type instead. A
  // refusal in JSON is shown with its fields, as in the 401 case of the next test.
  EXPECT_EQ(status.error().Error(), "401 Unauthorized (the answer is text/html, not a record)");
  EXPECT_TRUE(recorder.seen.empty());
}

TEST(SubscribeTest, ARefusedUpgradeGivesTheStreamsRecords) {
  struct Case {
    std::vector<std::string> flags;
    std::string token;  // "app": the application token, which the stream does not take
    int status;
  } cases[] = {
      {{}, "app", 401},
      {{"--status-for", "/stream=400"}, kToken, 400},
      {{"--status-for", "/stream=403"}, kToken, 403},
      {{"--status-for", "/stream=500"}, kToken, 500},
      {{"--status-for", "/stream=404"}, kToken, 404},
  };
  for (auto& c : cases) {
    // Added to the flags of the case, so every server knows kToken. The first case is thus refused
    // because it presents the application token, not because the server has no client token.
    c.flags.insert(c.flags.end(), {"--client-token", kToken});
    testsupport::TestServer server(c.flags);
    Recorder recorder;
    auto status = RootFor(server.Url())
                      ->Message->SubscribeMessages(
                          nullptr, auth::TokenAuth(c.token == "app" ? server.Token() : c.token),
                          recorder.Subscriber());
    ASSERT_FALSE(status) << c.status;
    EXPECT_TRUE(recorder.seen.empty()) << c.status;
    const ErrorValue& error = status.error();
    switch (c.status) {
      case 400:
        EXPECT_TRUE(error.As<message::StreamMessagesBadRequest>()) << error.Error();
        break;
      case 401: {
        auto refused = error.As<message::StreamMessagesUnauthorized>();
        ASSERT_TRUE(refused) << error.Error();
        EXPECT_EQ(error.Error(),
                  "[GET /stream][401] streamMessagesUnauthorized  &{Error:Unauthorized "
                  "ErrorCode:401 ErrorDescription:you need to provide a valid access token or "
                  "user credentials to access this api}");
        break;
      }
      case 403:
        EXPECT_TRUE(error.As<message::StreamMessagesForbidden>()) << error.Error();
        break;
      case 500:
        EXPECT_TRUE(error.As<message::StreamMessagesInternalServerError>()) << error.Error();
        break;
      // 404 has no record type of its own for the stream, so it arrives as the general error,
      // which carries the status code.
      default: {
        auto unexpected = error.As<client::UnexpectedStatusError>();
        ASSERT_TRUE(unexpected) << error.Error();
        EXPECT_EQ(unexpected->Code, c.status);
      }
    }
  }

  // A server that answers the upgrade like an ordinary request opens no stream either.
  testsupport::LoopbackServer plain(testsupport::Answering([](const testsupport::RecordedRequest&) {
    return testsupport::JsonAnswer(200, MessageJson(1, "not a stream"));
  }));
  // An empty subscriber will do, since no callback is due. Only a 101 opens the stream, so even a
  // 200 with a well-formed message counts as an unexpected status.
  auto status = RootFor("http://" + plain.Authority())
                    ->Message->SubscribeMessages(nullptr, auth::TokenAuth(kToken), {});
  ASSERT_FALSE(status);
  auto unexpected = status.error().As<client::UnexpectedStatusError>();
  ASSERT_TRUE(unexpected) << status.error().Error();
  EXPECT_EQ(unexpected->Code, 200);
}

// A peer with a certificate of the test authority for 127.0.0.1 that sends one message.
class SecureSubscribeTest : public ::testing::Test {
 protected:
  // Skipping in SetUp keeps the test body from running, so the tests may use peer_ without
  // checking it for null.
  void SetUp() override {
    if (!authority_.Ok()) GTEST_SKIP() << "the openssl command could not make certificates";
    peer_ = std::make_unique<WebSocketPeer>(
        [](PeerSession& session) {
          session.Send(MessageJson(1, "secure"));
          session.ReadToEnd();
        },
        authority_.Certificate("loopback"), authority_.Key("loopback"));
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(peer_->Port()); }

  testsupport::TestAuthority authority_;
  std::unique_ptr<WebSocketPeer> peer_;
};

TEST_F(SecureSubscribeTest, TrustsTheServerOnlyThroughTheTestAuthority) {
  // Both rounds talk to the same peer with the same certificate; the only difference is whether
  // the client's environment names the authority's file.
  for (const bool trusted : {true, false}) {
    std::map<std::string, std::string> environment;
    if (trusted) environment["SSL_CERT_FILE"] = authority_.CaFile();
    environment["SSL_CERT_DIR"] = "/nonexistent";  // no system roots either
    Recorder recorder(1);
    const auto params = recorder.Params();
    auto status =
        RootFor("https://" + Address(), environment)
            ->Message->SubscribeMessages(&params, auth::TokenAuth(kToken), recorder.Subscriber());
    if (trusted) {
      ASSERT_TRUE(status) << status.error().Error();
      EXPECT_EQ(recorder.seen, (std::vector<std::string>{"open", "1 secure"}));
    } else {
      ASSERT_FALSE(status);
      EXPECT_EQ(status.error().Error(),
                "Get \"wss://" + Address() +
                    "/stream\": tls: certificate verify failed: unable to get local issuer "
                    "certificate");
    }
  }
}

// Both schemes go through a tunnel: a proxy that forwards requests would not pass the
// upgrade on.
TEST_F(SecureSubscribeTest, GoesThroughAProxyWithConnect) {
  Tinyproxy proxy;
  if (!proxy.Ok()) GTEST_SKIP() << "tinyproxy is not installed or did not start";
  WebSocketPeer plain_peer([](PeerSession& session) {
    session.Send(MessageJson(1, "plain"));
    session.ReadToEnd();
  });
  const std::string plain_address = "127.0.0.1:" + std::to_string(plain_peer.Port());
  struct Case {
    std::string url, address, variable, seen;
  } cases[] = {
      {"http://" + plain_address, plain_address, "http_proxy", "1 plain"},
      {"https://" + Address(), Address(), "https_proxy", "1 secure"},
  };
  for (const auto& c : cases) {
    Recorder recorder(1);
    const auto params = recorder.Params();
    auto status =
        RootFor(c.url, {{c.variable, proxy.Address()}, {"SSL_CERT_FILE", authority_.CaFile()}})
            ->Message->SubscribeMessages(&params, auth::TokenAuth(kToken), recorder.Subscriber());
    ASSERT_TRUE(status) << c.url << ": " << status.error().Error();
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"open", c.seen}));
    // A direct connection would deliver the same message, so only the proxy's log proves the
    // detour. The CONNECT entry must name the peer's host and port, for the plain scheme too.
    EXPECT_NE(proxy.Log().find("CONNECT " + c.address), std::string::npos) << proxy.Log();
  }
}

}  // namespace
}  // namespace clarid
