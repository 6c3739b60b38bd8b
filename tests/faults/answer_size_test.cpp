// An answer larger than the client reads into records: a message of endless letters, sent
// fast, fails the call with the limit named once the limit is passed, instead of growing
// the program's memory with it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/clarid/factory.hpp>
#include "support/scripted_server.hpp"
#include "support/transport_world.hpp"

namespace clarid::faults {

using namespace clarid::testsupport;
namespace {

TEST(AnswerSize, EndlessMessageStopsAtTheDefaultLimit) {
  const std::string head =
      "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n"
      "{\"id\":7,\"message\":\"";
  ScriptedServer server({{Send(head), SendRepeated(std::string(64 << 10, 'a'), 80u << 20)}});
  auto url = ParseURLReference(server.Url());
  ASSERT_TRUE(url);
  auto root = NewClient(*url, nullptr, testsupport::TransportWorld());
  auto params =
      client::message::NewCreateMessageParams().WithBody(std::make_shared<model::Message>());
  const auto result = root->Message->CreateMessage(&params, auth::TokenAuth("AppToken1"));
  ASSERT_FALSE(result) << "a body past the limit was taken";
  EXPECT_EQ(result.error().Error(), "Post \"" + server.Url() +
                                        "/message\": server response body exceeded the limit of " +
                                        std::to_string(64u << 20) + " bytes");
  EXPECT_EQ(result.error().Kind(), ErrorKind::kAnswerTooLarge);
}

}  // namespace
}  // namespace clarid::faults
