// The REST client with the real HTTP client against a server on 127.0.0.1: a pushed
// message, connection reuse from one and from many threads, the streamed upload, and
// calls that must fail before anything is sent.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/clarid/factory.hpp>
#include <clarid/restclient/http/http_client.hpp>
#include "memory_file.hpp"
#include "support/loopback_server.hpp"
#include "support/scripted_server.hpp"
#include "support/transport_world.hpp"

namespace clarid {
namespace {

using testsupport::Answering;
using testsupport::JsonAnswer;
using testsupport::LoopbackServer;
using testsupport::RecordedRequest;
namespace message = client::message;

// The answer is the same whatever was sent, so a test that cares about the request has to look at
// what the server recorded.
const auto StoredMessage = Answering([](const RecordedRequest&) {
  return JsonAnswer(200, R"({"id":7,"appid":1,"message":"done","title":"Backup","priority":5,)"
                         R"("date":"2024-03-01T10:00:00Z"})");
});

// Each call makes a new HTTP client. Tests that count connections therefore keep one root for all
// their calls, since two roots would not share a connection.
std::shared_ptr<client::ClaridREST> ClientFor(const LoopbackServer& server) {
  auto root = NewClient(ParseURLReference("http://" + server.Authority() + "/").value(),
                        http::MakeHttpClient(), testsupport::TransportWorld());
  return root;
}

message::CreateMessageParams Push(std::string text) {
  auto body = std::make_shared<model::Message>();
  body->Message = std::move(text);
  body->Title = "Backup";
  body->Priority = 5;
  return message::NewCreateMessageParams().WithBody(body);
}

TEST(LoopbackTest, PushesAMessage) {
  LoopbackServer server(StoredMessage);
  auto root = ClientFor(server);
  const auto params = Push("done");
  auto result = root->Message->CreateMessage(&params, auth::TokenAuth("AbCdEfGhIjKlMnO"));
  ASSERT_TRUE(result) << result.error().Error();
  // The request carries id 0, so the 7 can only come from the server's answer.
  EXPECT_EQ(result->Payload->ID, 7u);

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/message");
  EXPECT_EQ(requests[0].Header("X-Clarid-Key"), "AbCdEfGhIjKlMnO");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
  // Fields that Push leaves unset still travel: both IDs as 0 and the date as the first day of
  // year 1. The unset extras are left out, and the encoded record ends with a newline.
  EXPECT_EQ(requests[0].body, R"({"id":0,"appid":0,"message":"done","title":"Backup","priority":5,)"
                              R"("date":"0001-01-01T00:00:00Z"})"
                              "\n");
}

TEST(LoopbackTest, ErrorAnswersArriveAsRecords) {
  LoopbackServer server(Answering([](const RecordedRequest&) {
    return JsonAnswer(401, R"({"error":"Unauthorized","errorCode":401,"errorDescription":"D"})");
  }));
  // Null parameters are accepted here, and the error is still readable after the temporary client
  // is gone. Its text joins the route, the status, the operation's name for that status and the
  // printed record.
  auto result = ClientFor(server)->Message->CreateMessage(nullptr, auth::TokenAuth("x"));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().Error(),
            "[POST /message][401] createMessageUnauthorized  &{Error:Unauthorized ErrorCode:401 "
            "ErrorDescription:D}");
}

// An HTTP/1.1 connection can carry the next request only once the previous answer has been read to
// its end. One accepted connection for 1000 calls shows that each answer was finished and its
// connection handed back.
TEST(LoopbackTest, SequentialCallsShareOneConnection) {
  LoopbackServer server(StoredMessage);
  auto root = ClientFor(server);
  const auto params = Push("again");
  for (int i = 0; i < 1000; ++i) {
    auto result = root->Message->CreateMessage(&params, auth::TokenAuth("t"));
    ASSERT_TRUE(result) << i << ": " << result.error().Error();
  }
  EXPECT_EQ(server.Requests().size(), 1000u);
  EXPECT_EQ(server.Accepted(), 1);
}

// A proxy's body filter ends a chunked answer some 50 ms after the JSON in it: the
// connection is kept all the same.
TEST(LoopbackTest, ChunkedAnswerEndingLateKeepsItsConnection) {
  const std::string json = testsupport::StoredMessageJson();
  // Chunk sizes are written in hexadecimal in HTTP/1.1, hence the %zx.
  char size[16];
  std::snprintf(size, sizeof size, "%zx", json.size());
  // The headers and the complete JSON go out at once, and the closing zero chunk follows after the
  // pause. A client that stopped at the end of the JSON would leave that chunk unread on the
  // connection.
  testsupport::ScriptedServer server(
      {{testsupport::Send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n" +
                          std::string(size) + "\r\n" + json + "\r\n"),
        testsupport::Pause(std::chrono::milliseconds(50)), testsupport::Send("0\r\n\r\n")}},
      {.keep_alive = true});
  auto root = NewClient(ParseURLReference(server.Url()).value(), http::MakeHttpClient(),
                        testsupport::TransportWorld());
  for (int i = 0; i < 3; ++i) {
    auto result = root->Message->CreateMessage(nullptr, auth::TokenAuth("t"));
    ASSERT_TRUE(result) << i << ": " << result.error().Error();
  }
  // Giving up the connection after each call would make this 3.
  EXPECT_EQ(server.Connections(), 1u);
}

// An unlisted status is shown by the start of its first line; a rest that comes slowly
// is not waited for, and its connection is not kept.
TEST(LoopbackTest, UnexpectedStatusReadsOnlyWhatItShows) {
  // The 300 bytes of x arrive with the headers, and the 50 bytes of y follow one every 100 ms,
  // which makes the five seconds. Content-Length announces all 350, so the client knows that a
  // rest is due.
  const std::string shown(300, 'x');
  const std::string slow(50, 'y');
  testsupport::ScriptedServer server(
      {{testsupport::Send("HTTP/1.1 418 I'm a teapot\r\nContent-Type: text/plain\r\n"
                          "Content-Length: " +
                          std::to_string(shown.size() + slow.size()) + "\r\n\r\n" + shown),
        testsupport::Trickle(slow, std::chrono::milliseconds(100))}},
      {.keep_alive = true});
  auto root = NewClient(ParseURLReference(server.Url()).value(), http::MakeHttpClient(),
                        testsupport::TransportWorld());
  // The timeout lies far above the five seconds of the body, so a quick return cannot be the
  // deadline's doing.
  const auto params = message::NewCreateMessageParams().WithTimeout(std::chrono::seconds(20));
  for (int i = 0; i < 2; ++i) {
    const auto started = std::chrono::steady_clock::now();
    auto result = root->Message->CreateMessage(&params, auth::TokenAuth("t"));
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(result);
    // Of the 300 bytes at hand the message shows 200 and marks the cut with dots.
    EXPECT_EQ(result.error().Error(),
              "unknown error (status 418): I'm a teapot: " + shown.substr(0, 200) + "...");
    // The whole body takes five seconds.
    EXPECT_LT(took, std::chrono::seconds(2));
  }
  // Both calls left part of the body unread, so the second one needs a connection of its own.
  EXPECT_EQ(server.Connections(), 2u);
}

TEST(LoopbackTest, ConcurrentCallsUseAtMostOneConnectionEach) {
  LoopbackServer server(StoredMessage);
  // No HTTP client given: the transport makes one at the first of these calls.
  auto root = NewClient(ParseURLReference("http://" + server.Authority() + "/").value(), nullptr,
                        testsupport::TransportWorld());
  std::vector<std::thread> threads;
  // Failures are counted and judged after the join, because an ASSERT inside a thread would only
  // return from that thread's lambda.
  std::atomic<int> failures{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      const auto params = Push("parallel");
      for (int i = 0; i < 50; ++i) {
        if (!root->Message->CreateMessage(&params, auth::TokenAuth("t"))) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(server.Requests().size(), 400u);
  EXPECT_GE(server.Accepted(), 1);
  // Eight threads of 50 calls make the 400 requests. The number of connections is only bounded,
  // since a thread that starts late may take over one that another thread has already released.
  EXPECT_LE(server.Accepted(), 8);
}

TEST(LoopbackTest, UploadStreamsTheFileAsOnePart) {
  LoopbackServer server(Answering(
      [](const RecordedRequest&) { return JsonAnswer(200, R"({"id":3,"image":"logo.png"})"); }));
  auto root = ClientFor(server);
  // The content is sent from a stream whose length is not announced, which is why no
  // Content-Length is expected below.
  const std::string content(300000, 'p');
  auto params =
      client::application::NewUploadAppImageParams()
          .WithFile(std::make_shared<testsupport::MemoryFile>("/tmp/icons/logo.png", content))
          .WithID(3);
  auto result = root->Application->UploadAppImage(&params, auth::BasicAuth("u", "p"));
  ASSERT_TRUE(result) << result.error().Error();
  EXPECT_EQ(result->Payload->Image, "logo.png");

  const RecordedRequest sent = server.Requests().at(0);
  EXPECT_EQ(sent.target, "/application/3/image");
  EXPECT_EQ(sent.Header("Authorization"), "Basic dTpw");
  EXPECT_FALSE(sent.Header("Content-Length"));
  const std::string type = sent.Header("Content-Type").value_or("");
  // The client picks the boundary, so it is read from the header, past the nine characters of
  // "boundary=", and the expected body is built around it. The file name there is only the last
  // part of the path given to MemoryFile.
  const std::string boundary = type.substr(type.find("boundary=") + 9);
  EXPECT_EQ(sent.body,
            "--" + boundary +
                "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"logo.png\""
                "\r\nContent-Type: application/octet-stream\r\n\r\n" +
                content + "\r\n--" + boundary + "--\r\n");
}

TEST(LoopbackTest, CancelledContextAndZeroTimeoutFailAtOnce) {
  LoopbackServer server(StoredMessage);
  auto root = ClientFor(server);
  auto cancelled = Context::Background();
  cancelled->Cancel();
  std::vector<std::string> errors;
  // The first set has a whole hour left, so only the cancelled context can end it. The second has
  // a live context and no time at all.
  for (const auto& params :
       {message::NewCreateMessageParams().WithContext(cancelled).WithTimeout(std::chrono::hours(1)),
        message::NewCreateMessageParams().WithTimeout(std::chrono::nanoseconds(0))}) {
    const auto start = std::chrono::steady_clock::now();
    auto result = root->Message->CreateMessage(&params);
    ASSERT_FALSE(result);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    errors.push_back(result.error().Error());
    // A search with rfind from position 0 can match only at the start, so this checks the prefix.
    // The reason that follows it differs between the two, as the comparison after the loop
    // demands.
    EXPECT_EQ(errors.back().rfind("Post \"http://" + server.Authority() + "/message\": ", 0), 0u)
        << errors.back();
  }
  EXPECT_NE(errors[0], errors[1]) << "cancellation and deadline are told apart";
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace clarid
