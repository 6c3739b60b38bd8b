// A listing's messages as the server sent them, beside the decoded page: what `watch
// --json` and `message list --json` print.
#include <gtest/gtest.h>

#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/clarid/factory.hpp>
#include <clarid/restclient/clarid/url.hpp>
#include <clarid/restclient/http/http_client.hpp>
#include "support/fake_http_client.hpp"
#include "support/scripted_server.hpp"
#include "support/transport_world.hpp"

namespace clarid::client::message {
namespace {

using testsupport::Answer;
using testsupport::FakeHttpClient;

// The fake is shared with the client, so a test can keep its own pointer and question it after the
// calls.
std::shared_ptr<ClaridREST> rootOver(std::shared_ptr<FakeHttpClient> fake) {
  auto root = NewClient(ParseURLReference("http://clarid.test/").value(), fake,
                        testsupport::TransportWorld());
  return root;
}

// The page is laid out to mislead a simple cut: brackets inside a URL, an escaped quote followed
// by `}]` inside a text, a line break in the middle of an element, and a null between two
// messages.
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
  // Null parameters still put limit=100 into the query, so the stub's target has to name it.
  fake->Register("GET", "/message?limit=100", Answer(200, kPage));
  fake->Register("GET", "/application/3/message?limit=100", Answer(200, kPage));
  const auto root = rootOver(fake);
  // Only the line break before "extras" disappears, while the three blanks after it stay. The
  // indentation in front of each element belongs to none of them.
  const std::vector<std::string> expected{
      "{\"id\":2,\"appid\":1,\"message\":\"two\",\"title\":\"\",\"priority\":0,"
      "\"date\":\"2026-12-21T10:15:02Z\",   \"extras\":{\"client::notification\":{\"click\":"
      "{\"url\":\"https://x.test/?a=[1]\"}}}}",
      "null",
      "{\"id\":1,\"appid\":1,\"message\":\"one \\\"}]\",\"title\":\"\",\"priority\":0,"
      "\"date\":\"2026-12-21T10:15:01Z\"}"};

  auto listed = root->Message->GetMessagesAsSent(nullptr, auth::TokenAuth("C"));
  ASSERT_TRUE(listed) << listed.error().Error();
  // The null counts as an entry in the decoded page too, so page and records both have three
  // entries and an index means the same message in either. The size is asserted before the first
  // entry is used.
  ASSERT_EQ(listed->page.Payload->Messages->size(), 3u);
  EXPECT_EQ((*listed->page.Payload->Messages)[0]->Message, "two");
  EXPECT_EQ(listed->records, expected);

  auto params = NewGetAppMessagesParams();
  params.WithID(3);
  // The listing of one application goes through another path and other parameters, yet must cut
  // the same page into the same records.
  auto of_app = root->Message->GetAppMessagesAsSent(&params, auth::TokenAuth("C"));
  ASSERT_TRUE(of_app) << of_app.error().Error();
  EXPECT_EQ(of_app->records, listed->records);
  EXPECT_TRUE(fake->Verify().empty());
}

// A refusal is the operation's own error, as without the records.
TEST(MessagesAsSent, RefusalIsTheOperationsError) {
  // The one answer given here serves whatever the client asks, so no target is registered.
  auto fake = std::make_shared<FakeHttpClient>(
      Answer(401, R"({"error":"Unauthorized","errorCode":401,"errorDescription":"no"})"));
  auto listed = rootOver(fake)->Message->GetMessagesAsSent(nullptr, auth::TokenAuth("C"));
  ASSERT_FALSE(listed);
  // As gives null unless the error is of that type, so this proves the typed record and not just a
  // failed call.
  EXPECT_NE(listed.error().As<GetMessagesUnauthorized>(), nullptr);
}

// A listing that a redirect took to another origin was made without the client token:
// its page, empty here, is no answer for the token's messages, and the call fails.
TEST(MessagesAsSent, PageFromAnotherOriginWithoutTheTokenIsAFailure) {
  // The page is well formed and would decode without complaint, so the failure below can only stem
  // from the redirect.
  const std::string empty_page = R"({"paging":{"size":0,"since":0,"limit":100},"messages":[]})";
  // This server has to exist before the redirect text is built, because its address goes into the
  // Location header.
  const testsupport::ScriptedServer elsewhere(
      {{testsupport::Send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          std::to_string(empty_page.size()) + "\r\n\r\n" + empty_page)}});
  const std::string redirect = "HTTP/1.1 302 Found\r\nLocation: " + elsewhere.Url() +
                               "/message?limit=100\r\nContent-Length: 0\r\n\r\n";
  const testsupport::ScriptedServer first({{testsupport::Send(redirect)}});
  auto root = NewClient(ParseURLReference(first.Url()).value(), http::MakeHttpClient(),
                        testsupport::TransportWorld());

  auto listed = root->Message->GetMessagesAsSent(nullptr, auth::TokenAuth("ClientTok"));
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().Error(),
            "the listing was redirected to another host, where the credentials are not sent");
  // The redirect was really followed, once. The next check searches the whole recorded request, so
  // the token may not turn up in any header or in the target.
  ASSERT_EQ(elsewhere.Requests().size(), 1u);
  EXPECT_EQ(elsewhere.Requests()[0].find("ClientTok"), std::string::npos);
  // Without credentials there is nothing to leave behind.
  EXPECT_TRUE(root->Message->GetMessagesAsSent(nullptr, nullptr));
}

}  // namespace
}  // namespace clarid::client::message
