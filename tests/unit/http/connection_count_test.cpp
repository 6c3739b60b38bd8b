// The client's count of the connections it opened agrees with what the server accepted,
// whether the server keeps connections open or closes each one.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "exchange_support.hpp"
#include "support/loopback_server.hpp"

namespace clarid::http {

using namespace clarid::testsupport;
namespace {

// One server answer, how many calls are made against it, and how many connections those calls
// should open together.
struct CountCase {
  const char* name;
  std::string answer;
  int calls;
  std::uint64_t opened;
};

class ConnectionCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(ConnectionCountTest, CountsEveryConnectionItOpens) {
  const CountCase& c = GetParam();
  LoopbackServer server(Answering([&](const RecordedRequest&) { return c.answer; }));
  auto options = WithEnvironment({});
  // The test keeps this handle and reads it after the calls, while the client made from the same
  // options adds to it.
  options.connections_opened = std::make_shared<std::atomic<std::uint64_t>>(0);
  auto client = MakeHttpClient(options);
  for (int i = 0; i < c.calls; ++i) {
    auto response = client->Do(MakeRequest("GET", server.Authority(), "/", {}));
    ASSERT_TRUE(response) << response.error().Error();
    // Each body is read to its end before the next call, so that a kept connection is free to
    // carry that call.
    ASSERT_TRUE(ReadAll(**response, 64));
  }
  EXPECT_EQ(options.connections_opened->load(), c.opened);
  EXPECT_EQ(options.connections_opened->load(), static_cast<std::uint64_t>(server.Accepted()));
}

// Five calls over a kept connection open 1; five answers that each end their connection open 5.
INSTANTIATE_TEST_SUITE_P(
    Answers, ConnectionCountTest,
    ::testing::Values(CountCase{"KeptAlive", Reply(200, "ok"), 5, 1},
                      CountCase{"ClosedEachTime", Reply(200, "ok", {"Connection: close"}), 5, 5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace clarid::http
