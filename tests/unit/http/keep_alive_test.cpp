// Connections are kept alive and shared: one per concurrent call, reused only when an
// answer was read to its end and no longer than the server keeps them, and a reused
// connection that the server closed does not fail the call, while a request that may
// have reached the server is never sent twice.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "exchange_support.hpp"
#include "support/loopback_server.hpp"

namespace clarid::http {

using namespace clarid::testsupport;
namespace {

std::shared_ptr<HttpClient> Client() { return MakeHttpClient(WithEnvironment({})); }

Status Call(HttpClient& client, const LoopbackServer& server, std::size_t read_piece = 64) {
  auto response = client.Do(
      MakeRequest("POST", server.Authority(), "/message", {{"Content-Length", "2"}}, "{}"));
  if (!response) return std::unexpected(response.error());
  auto body = ReadAll(**response, read_piece);
  if (!body) return std::unexpected(body.error());
  return {};
}

LoopbackServer::Handler Ok(std::string body = "{\"id\":1}") {
  return Answering([body](const RecordedRequest&) { return Reply(200, body); });
}

TEST(KeepAliveTest, SequentialCallsShareOneConnection) {
  LoopbackServer server(Ok());
  auto client = Client();
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(Call(*client, server)) << "call " << i;
  EXPECT_EQ(server.Accepted(), 1);
}

TEST(KeepAliveTest, ConcurrentCallsUseAtMostOneConnectionEach) {
  LoopbackServer server(Ok());
  auto client = Client();
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        if (!Call(*client, server)) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  EXPECT_GE(server.Accepted(), 1);
  EXPECT_LE(server.Accepted(), 8);
}

TEST(KeepAliveTest, ServerClosingAnIdleConnectionDoesNotFailTheNextCall) {
  LoopbackServer server([](ServerConnection& connection) {
    if (!connection.ReadRequest()) return;
    connection.Write(Reply(200, "one"));
    // Closes while the client holds the connection idle.
  });
  auto client = Client();
  ASSERT_TRUE(Call(*client, server));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto second = Call(*client, server);
  ASSERT_TRUE(second) << second.error().Error();
  EXPECT_EQ(server.Accepted(), 2);
}

TEST(KeepAliveTest, RequestReadOnAReusedConnectionIsNotSentAgain) {
  // The first connection takes the second request whole and closes without a byte of
  // answer, as a server does whose idle timeout ends just then: the server may have
  // acted on it, so the call fails instead of delivering it twice.
  std::atomic<int> connections{0};
  std::atomic<int> bodies_seen{0};
  LoopbackServer server([&](ServerConnection& connection) {
    const bool first = connections++ == 0;
    while (auto request = connection.ReadRequest()) {
      ++bodies_seen;
      if (first && bodies_seen == 2) return;
      connection.Write(Reply(200, "ok"));
    }
  });
  auto client = Client();
  ASSERT_TRUE(Call(*client, server));
  const auto second = Call(*client, server);
  ASSERT_FALSE(second) << "the request went out twice";
  EXPECT_EQ(second.error().Error(), "Post \"" + server.Url("/message") + "\": EOF");
  EXPECT_EQ(second.error().Kind(), ErrorKind::kAnswerLost);
  EXPECT_EQ(bodies_seen, 2);
  EXPECT_EQ(server.Accepted(), 1);
}

struct KeepAliveHeaderCase {
  std::string name;
  std::string header;  // of every answer; empty for none
  int connections_for_two_calls;
};

class KeepAliveHeaderTest : public ::testing::TestWithParam<KeepAliveHeaderCase> {};

// A server that keeps a connection for a second or less would close it about when the
// next request comes: it is not kept at all.
TEST_P(KeepAliveHeaderTest, ConnectionIsKeptNoLongerThanTheServerSays) {
  const auto& c = GetParam();
  std::vector<std::string> headers;
  if (!c.header.empty()) headers.push_back(c.header);
  LoopbackServer server(
      Answering([headers](const RecordedRequest&) { return Reply(200, "ok", headers); }));
  auto client = Client();
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(Call(*client, server)) << "call " << i;
  EXPECT_EQ(server.Accepted(), c.connections_for_two_calls);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, KeepAliveHeaderTest,
    ::testing::Values(KeepAliveHeaderCase{"NoHeader", "", 1},
                      KeepAliveHeaderCase{"LongTimeout", "Keep-Alive: timeout=5, max=100", 1},
                      KeepAliveHeaderCase{"OneSecond", "Keep-Alive: timeout=1", 2},
                      KeepAliveHeaderCase{"ZeroAfterMax", "keep-alive: max=10,TIMEOUT=0", 2}),
    [](const auto& info) { return info.param.name; });

TEST(KeepAliveTest, FreshConnectionClosedWithoutAnswerIsNotRetried) {
  LoopbackServer server([](ServerConnection& connection) { connection.ReadRequest(); });
  auto client = Client();
  const auto result = Call(*client, server);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().Error(), "Post \"" + server.Url("/message") + "\": EOF");
  EXPECT_EQ(server.Accepted(), 1);
}

struct ReuseCase {
  std::string name;
  std::string answer;
  bool read_body;
  int connections_for_three_calls;
};

class ReuseTest : public ::testing::TestWithParam<ReuseCase> {};

TEST_P(ReuseTest, ConnectionComesBackOnlyWhenItCan) {
  const auto& c = GetParam();
  LoopbackServer server([&](ServerConnection& connection) {
    while (connection.ReadRequest()) {
      if (!connection.Write(c.answer)) return;
    }
  });
  auto client = Client();
  for (int i = 0; i < 3; ++i) {
    auto response = client->Do(MakeRequest("GET", server.Authority(), "/"));
    ASSERT_TRUE(response) << response.error().Error();
    if (c.read_body) {
      ASSERT_TRUE(ReadAll(**response));
    }
  }
  EXPECT_EQ(server.Accepted(), c.connections_for_three_calls);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ReuseTest,
    ::testing::Values(
        ReuseCase{"ReadToTheEnd", Reply(200, "body"), true, 1},
        ReuseCase{"ConnectionClose", Reply(200, "body", {"Connection: close"}), true, 3},
        ReuseCase{"Http10", "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nbody", true, 3},
        ReuseCase{"Http10KeepAlive",
                  "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 4\r\n\r\nbody",
                  true, 1},
        ReuseCase{"DroppedWithSmallRestBuffered", Reply(200, std::string(1000, 'x')), false, 1},
        ReuseCase{"DroppedWithLargeRest", Reply(200, std::string(4 << 20, 'x')), false, 3}),
    [](const auto& info) { return info.param.name; });

TEST(KeepAliveTest, CallerAskingToCloseGetsANewConnectionNextTime) {
  LoopbackServer server(Ok());
  auto client = Client();
  for (int i = 0; i < 2; ++i) {
    auto response =
        client->Do(MakeRequest("GET", server.Authority(), "/", {{"Connection", "close"}}));
    ASSERT_TRUE(response) << response.error().Error();
    ASSERT_TRUE(ReadAll(**response));
  }
  EXPECT_EQ(server.Accepted(), 2);
}

}  // namespace
}  // namespace clarid::http
