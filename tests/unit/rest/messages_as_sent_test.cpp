// A listing's messages as the server sent them, beside the decoded page: what `watch
// --json` and `message list --json` print.
#include <gtest/gtest.h>

#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/clarid/factory.hpp>
#include <clarid/restclient/clarid/url.hpp>
#include "support/fake_http_client.hpp"
#include "support/transport_world.hpp"

namespace clarid::client::message {
namespace {

using testsupport::Answer;
using testsupport::FakeHttpClient;

std::shared_ptr<ClaridREST> rootOver(std::shared_ptr<FakeHttpClient> fake) {
  auto root = NewClient(ParseURLReference("http://clarid.test/").value(), fake,
                        testsupport::TransportWorld());
  return root;
}

const std::string kPage =
    "{\"paging\":{\"size\":2,\"since\":0,\"limit\":100},\n"
    " \"messages\":[\n"
    "  {\"id\":2,\"appid\":1,\"message\":\"two\",\"title\":\"\",\"priority\":0,"
    "\"date\":\"2026-12-21T10:15:02Z\",\n   \"extras\":{\"client::notification\":{\"click\":"
    "{\"url\":\"https://x.test/?a=[1]\"}}}},\n"
    "  null,\n"
    "  {\"id\":1,\"appid\":1,\"message\":\"one \\\"}]\",\"title\":\"\",\"priority\":0,"
    "\"date\":\"2026-12-21T10:15:01Z\"}]}";

TEST(MessagesAsSent, EachElementKeepsEveryMemberOnOneLine) {
  auto fake = std::make_shared<FakeHttpClient>();
  fake->Register("GET", "/message?limit=100", Answer(200, kPage));
  fake->Register("GET", "/application/3/message?limit=100", Answer(200, kPage));
  const auto root = rootOver(fake);
  const std::vector<std::string> expected{
      "{\"id\":2,\"appid\":1,\"message\":\"two\",\"title\":\"\",\"priority\":0,"
      "\"date\":\"2026-12-21T10:15:02Z\",   \"extras\":{\"client::notification\":{\"click\":"
      "{\"url\":\"https://x.test/?a=[1]\"}}}}",
      "null",
      "{\"id\":1,\"appid\":1,\"message\":\"one \\\"}]\",\"title\":\"\",\"priority\":0,"
      "\"date\":\"2026-12-21T10:15:01Z\"}"};

  auto listed = root->Message->GetMessagesAsSent(nullptr, auth::TokenAuth("C"));
  ASSERT_TRUE(listed) << listed.error().Error();
  ASSERT_EQ(listed->page.Payload->Messages->size(), 3u);
  EXPECT_EQ((*listed->page.Payload->Messages)[0]->Message, "two");
  EXPECT_EQ(listed->records, expected);

  auto params = NewGetAppMessagesParams();
  params.WithID(3);
  auto of_app = root->Message->GetAppMessagesAsSent(&params, auth::TokenAuth("C"));
  ASSERT_TRUE(of_app) << of_app.error().Error();
  EXPECT_EQ(of_app->records, listed->records);
  EXPECT_TRUE(fake->Verify().empty());
}

// A refusal is the operation's own error, as without the records.
TEST(MessagesAsSent, RefusalIsTheOperationsError) {
  auto fake = std::make_shared<FakeHttpClient>(
      Answer(401, R"({"error":"Unauthorized","errorCode":401,"errorDescription":"no"})"));
  auto listed = rootOver(fake)->Message->GetMessagesAsSent(nullptr, auth::TokenAuth("C"));
  ASSERT_FALSE(listed);
  EXPECT_NE(listed.error().As<GetMessagesUnauthorized>(), nullptr);
}

}  // namespace
}  // namespace clarid::client::message
