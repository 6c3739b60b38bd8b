// The per-call deadline against servers that never finish: one that accepts and stays
// silent, and one that trickles its answer a byte a second. The call must end with the
// deadline error close to the deadline, never much later.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/clarid/factory.hpp>
#include "support/scripted_server.hpp"

namespace clarid::faults {

using namespace clarid::testsupport;
namespace {

using namespace std::chrono_literals;

struct SilentCase {
  std::string name;
  Script script;
};

void PrintTo(const SilentCase& c, std::ostream* os) { *os << c.name; }

const std::string kAnswer = JsonAnswer(200, StoredMessageJson());

class DeadlineHolds : public ::testing::TestWithParam<SilentCase> {};

TEST_P(DeadlineHolds, WithinATenthOfTheTimeout) {
  ScriptedServer server({GetParam().script});
  auto url = ParseURLReference(server.Url());
  ASSERT_TRUE(url);
  auto root = NewClient(*url, nullptr);
  constexpr auto kTimeout = 1500ms;
  auto params = client::message::NewCreateMessageParams().WithTimeout(kTimeout).WithBody(
      std::make_shared<model::Message>());

  const auto started = std::chrono::steady_clock::now();
  auto result = root->Message->CreateMessage(&params, auth::TokenAuth("AppToken1"));
  const auto took = std::chrono::steady_clock::now() - started;

  ASSERT_FALSE(result) << "the call succeeded";
  const std::string request = "Post \"" + server.Url() + "/message\": ";
  EXPECT_EQ(result.error().Error(), request + "context deadline exceeded (no answer within 1.5s)");
  EXPECT_GE(took, kTimeout);
  EXPECT_LE(took, kTimeout + kTimeout / 10);
  EXPECT_EQ(server.Requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, DeadlineHolds,
    ::testing::Values(SilentCase{"AcceptsAndNeverAnswers", {Hold()}},
                      SilentCase{"TricklesTheHead", {Trickle(kAnswer, 1s)}},
                      // The head arrives at once; the body is what keeps the call waiting.
                      SilentCase{"TricklesTheBody",
                                 {Send(kAnswer.substr(0, kAnswer.find("\r\n\r\n") + 4)),
                                  Trickle(StoredMessageJson(), 1s)}}),
    [](const auto& info) { return info.param.name; });

// A context with a deadline of its own takes the place of the parameter object's timeout:
// the call ends at the context's deadline although the timeout would wait for the answer.
TEST(ContextDeadline, EndsTheCallInsteadOfTheTimeout) {
  ScriptedServer server({{Pause(3s), Send(kAnswer)}});
  auto url = ParseURLReference(server.Url());
  ASSERT_TRUE(url);
  auto root = NewClient(*url, nullptr);
  auto params = client::message::NewCreateMessageParams()
                    .WithTimeout(std::chrono::hours(1))
                    .WithContext(Context::WithTimeout(200ms))
                    .WithBody(std::make_shared<model::Message>());

  auto result = root->Message->CreateMessage(&params, auth::TokenAuth("AppToken1"));

  ASSERT_FALSE(result) << "the call waited past its context's deadline for the answer";
  EXPECT_EQ(result.error().Error(),
            "Post \"" + server.Url() + "/message\": context deadline exceeded");
  EXPECT_EQ(result.error().Kind(), ErrorKind::kTimeout);
  EXPECT_EQ(server.Requests().size(), 1u);
}

}  // namespace
}  // namespace clarid::faults
