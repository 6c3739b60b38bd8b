// Many threads through one root client whose transport makes its HTTP client at the first
// submit, all of them at once: exactly one HTTP client is made, every call succeeds and
// the calls share a few kept-alive connections; subscriptions run beside such calls.
// Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/clarid/factory.hpp>
#include "support/scripted_server.hpp"
#include "support/test_server.hpp"

namespace clarid::faults {

using namespace clarid::testsupport;
namespace {

constexpr int kThreads = 8;
constexpr int kCallsPerThread = 1000;

TEST(OneRootClient, ManyThreadsShareOneLazyHttpClient) {
  ServerOptions keep_alive;
  keep_alive.keep_alive = true;
  ScriptedServer server({{Send(JsonAnswer(200, StoredMessageJson()))}}, keep_alive);
  auto url = ParseURLReference(server.Url());
  ASSERT_TRUE(url);
  std::atomic<int> clients_made{0};
  transport::TransportOptions world;
  world.make_client = [&clients_made] {
    ++clients_made;
    return http::MakeHttpClient();
  };
  auto root = NewClient(*url, nullptr, std::move(world));

  std::latch start(kThreads);
  std::atomic<int> succeeded{0};
  std::vector<std::string> first_failure(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      auto params =
          client::message::NewCreateMessageParams().WithBody(std::make_shared<model::Message>());
      auto token = auth::TokenAuth("AppToken1");
      start.arrive_and_wait();  // the first submits race for the HTTP client
      for (int call = 0; call < kCallsPerThread; ++call) {
        auto result = root->Message->CreateMessage(&params, token);
        if (result) {
          ++succeeded;
        } else if (first_failure[t].empty()) {
          first_failure[t] = result.error().Error();
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();

  for (const auto& failure : first_failure) EXPECT_EQ(failure, "");
  EXPECT_EQ(succeeded.load(), kThreads * kCallsPerThread);
  EXPECT_EQ(clients_made.load(), 1) << "HTTP clients made";
  EXPECT_EQ(server.Requests().size(), static_cast<std::size_t>(kThreads * kCallsPerThread));
  // One pool: never more connections than calls at the same time.
  EXPECT_GE(server.Connections(), 1u);
  EXPECT_LE(server.Connections(), static_cast<std::size_t>(kThreads));
}

// Two subscriptions and four pushing threads on one lazy root client: each subscriber
// gets every message, in order, and ends cleanly when cancelled.
TEST(OneRootClient, SubscriptionsRunBesideCallsOnOtherThreads) {
  constexpr int kSubscribers = 2;
  constexpr int kPushers = 4;
  constexpr int kPushesEach = 50;
  testsupport::TestServer server({"--client-token", "ClientToken0001", "--ping-ms", "2"});
  auto root = NewClient(*ParseURLReference(server.Url()), nullptr);

  std::latch opened(kSubscribers);
  std::vector<std::vector<std::uint64_t>> received(kSubscribers);
  std::vector<std::string> outcome(kSubscribers, "not ended");
  std::vector<std::thread> threads;
  for (int s = 0; s < kSubscribers; ++s) {
    threads.emplace_back([&, s] {
      auto context = Context::WithTimeout(std::chrono::seconds(20));
      client::message::MessageSubscriber subscriber{
          [&] { opened.count_down(); },
          [&, context](Result<std::shared_ptr<model::Message>> message) {
            if (!message) return;
            received[s].push_back((*message)->ID);
            if (received[s].size() == kPushers * kPushesEach) context->Cancel();
          }};
      const auto params = client::message::NewSubscribeMessagesParams().WithContext(context);
      auto status =
          root->Message->SubscribeMessages(&params, auth::TokenAuth("ClientToken0001"), subscriber);
      outcome[s] = status ? "" : status.error().Error();
    });
  }
  for (int p = 0; p < kPushers; ++p) {
    threads.emplace_back([&] {
      auto params =
          client::message::NewCreateMessageParams().WithBody(std::make_shared<model::Message>());
      params.Body->Message = "m";
      auto token = auth::TokenAuth(server.Token());
      opened.wait();
      for (int call = 0; call < kPushesEach; ++call) {
        auto result = root->Message->CreateMessage(&params, token);
        EXPECT_TRUE(result) << result.error().Error();
      }
    });
  }
  for (auto& thread : threads) thread.join();

  std::vector<std::uint64_t> in_order(kPushers * kPushesEach);
  for (std::size_t i = 0; i < in_order.size(); ++i) in_order[i] = i + 1;
  for (int s = 0; s < kSubscribers; ++s) {
    EXPECT_EQ(outcome[s], "");
    EXPECT_EQ(received[s], in_order);
  }
}

}  // namespace
}  // namespace clarid::faults
