// A plain connection of a client that polls its receives polls for its answer before it
// sleeps while answers come quickly, stops after a few late ones and tries again now and
// then; answers that come later than the polling window, whole or in parts, arrive just
// the same, and quick ones after them too, with polling or without.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <tuple>

#include "exchange_support.hpp"
#include "restclient/http/internal/direct_socket.hpp"
#include "support/loopback_server.hpp"

namespace clarid::http {

using namespace clarid::testsupport;
using http_internal::ReceivePolling;
namespace {

using std::chrono::milliseconds;

TEST(ReceivePollingTest, PollsWhileAnswersComeQuicklyAndRestsAfterLateOnes) {
  ReceivePolling polling;
  for (unsigned i = 0; i < ReceivePolling::kMissesBeforeRest; ++i) {
    ASSERT_TRUE(polling.Next()) << "receive " << i;
    polling.Miss();
  }
  for (unsigned i = 0; i < ReceivePolling::kRestReceives; ++i) {
    ASSERT_FALSE(polling.Next()) << "resting receive " << i;
  }
  ASSERT_TRUE(polling.Next());  // the probe after the rest
  polling.Miss();
  EXPECT_FALSE(polling.Next());  // still late: rest again

  for (unsigned i = 0; i < ReceivePolling::kRestReceives - 1; ++i) (void)polling.Next();
  ASSERT_TRUE(polling.Next());
  polling.Hit();  // quick again: every receive polls
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(polling.Next());
    polling.Hit();
  }
}

TEST(ReceivePollingTest, AMissAmongHitsDoesNotStopPolling) {
  ReceivePolling polling;
  for (int round = 0; round < 10; ++round) {
    for (unsigned i = 0; i + 1 < ReceivePolling::kMissesBeforeRest; ++i) {
      ASSERT_TRUE(polling.Next());
      polling.Miss();
    }
    ASSERT_TRUE(polling.Next());
    polling.Hit();
  }
}

// Enough late answers for the connection to stop polling, rest and probe again.
constexpr int kLateCalls = ReceivePolling::kMissesBeforeRest + ReceivePolling::kRestReceives + 2;

// Answers the first kLateCalls requests of the connection after `delay`, the rest at
// once; the head and the body apart, with a pause between them, when `split` is set.
LoopbackServer::Handler LateAnswers(milliseconds delay, bool split) {
  return [=](ServerConnection& connection) {
    for (int n = 0; connection.ReadRequest(); ++n) {
      if (n < kLateCalls) std::this_thread::sleep_for(delay);
      const std::string body = "{\"id\":" + std::to_string(n) + "}";
      const std::string head =
          "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
      if (split) {
        if (!connection.Write(head)) return;
        std::this_thread::sleep_for(milliseconds(2));
        if (!connection.Write(body)) return;
      } else if (!connection.Write(head + body)) {
        return;
      }
    }
  };
}

// Whether the head and the body come apart, and whether the client polls its receives.
class LateAnswerTest : public testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(LateAnswerTest, QuickAndLateAnswersArriveWholeOnOneConnection) {
  const auto [split, poll] = GetParam();
  LoopbackServer server(LateAnswers(milliseconds(2), split));
  auto options = WithEnvironment({});
  options.poll_receives = poll;
  auto client = MakeHttpClient(std::move(options));
  for (int n = 0; n < kLateCalls + 20; ++n) {
    auto response = client->Do(MakeRequest("GET", server.Authority(), "/"));
    ASSERT_TRUE(response) << "call " << n << ": " << response.error().Error();
    auto body = ReadAll(**response, 64);
    ASSERT_TRUE(body) << "call " << n << ": " << body.error().Error();
    EXPECT_EQ(*body, "{\"id\":" + std::to_string(n) + "}");
  }
  EXPECT_EQ(server.Accepted(), 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, LateAnswerTest,
                         testing::Combine(testing::Bool(), testing::Bool()), [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "HeadAndBodyApart"
                                                                      : "Whole") +
                                  (std::get<1>(info.param) ? "Polling" : "Sleeping");
                         });

// The kernel tells a pending reset once: a receive reports it, whether it meets it while
// polling (rather than polling past it and then reading the end of the stream) or asleep.
TEST(LateAnswerTest, APendingResetIsReportedAsAReset) {
  namespace asio = boost::asio;
  for (const bool poll : {true, false}) {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::address_v4::loopback(), 0});
    asio::ip::tcp::socket client(io);
    client.connect(acceptor.local_endpoint());
    asio::ip::tcp::socket peer = acceptor.accept();
    peer.set_option(asio::socket_base::linger(true, 0));
    peer.close();  // a reset, now pending on the client's socket
    std::this_thread::sleep_for(milliseconds(20));

    http_internal::DirectSocket direct;
    http_internal::CallControl control(std::chrono::steady_clock::now() + std::chrono::seconds(5),
                                       nullptr);
    control.PollReceives(poll);
    boost::beast::flat_buffer buffer;
    const auto ec = direct.Receive(client, buffer, control);
    EXPECT_EQ(ec, asio::error::connection_reset)
        << (poll ? "polling: " : "sleeping: ") << ec.message();
  }
}

}  // namespace
}  // namespace clarid::http
