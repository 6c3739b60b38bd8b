// The particular cases of the services beyond the table: list payloads absent or
// empty, bodies left out or emptied, and a stream answer read to its first value only.
#include <gtest/gtest.h>

#include <clarid/restclient/clarid/factory.hpp>
#include "support/fake_http_client.hpp"
#include "support/transport_world.hpp"

namespace clarid {
namespace {

using testsupport::Answer;
using testsupport::FakeHttpClient;
using testsupport::HeaderOf;

// Calls the services on a client whose HTTP side is a fake with one canned answer, so that
// decoding and the requests sent can be checked without a network. A test first asks
// ClientAnswering for a root client, then calls services on it, and may look into fake_ for what
// was sent. Each ClientAnswering call puts a new fake in place, so fake_ belongs to the latest
// root only.
class ServiceCasesTest : public ::testing::Test {
 protected:
  std::shared_ptr<client::ClaridREST> ClientAnswering(int code, std::string body) {
    fake_ = std::make_shared<FakeHttpClient>(Answer(code, std::move(body)));
    auto root =
        NewClient(ParseURLReference("http://h").value(), fake_, testsupport::TransportWorld());
    return root;
  }
  std::shared_ptr<FakeHttpClient> fake_;
};

// The payload of a list is an optional, which keeps "no body" apart from "an empty list"; callers
// have to test has_value before they use it.
TEST_F(ServiceCasesTest, ListPayloadIsAbsentForAnEmptyBodyAndEmptyForAnEmptyArray) {
  auto root = ClientAnswering(200, "");
  auto apps = root->Application->GetApps();
  ASSERT_TRUE(apps);
  EXPECT_FALSE(apps->Payload.has_value());
  EXPECT_EQ(apps->Error(), "[GET /application][200] getAppsOK  []");

  root = ClientAnswering(200, "[]");
  auto users = root->User->GetUsers();
  ASSERT_TRUE(users);
  ASSERT_TRUE(users->Payload.has_value());
  EXPECT_TRUE(users->Payload->empty());

  root = ClientAnswering(200, R"([{"id":4,"name":"phone"},null])");
  auto clients = root->Client->GetClients();
  ASSERT_TRUE(clients);
  ASSERT_EQ(clients->Payload->size(), 2u);
  EXPECT_EQ((*clients->Payload)[0]->Name, "phone");
  // A null element keeps its place as a null pointer, so the size stays 2 and code that walks the
  // list must check each entry.
  EXPECT_EQ((*clients->Payload)[1], nullptr);
}

// Unlike the lists, a single record is present even when nothing was sent: the pointer is set and
// the fields hold zero values. The list inside the paged record is still absent.
TEST_F(ServiceCasesTest, EmptyBodyGivesZeroRecords) {
  auto root = ClientAnswering(200, "");
  auto paged = root->Message->GetMessages();
  ASSERT_TRUE(paged);
  ASSERT_NE(paged->Payload, nullptr);
  EXPECT_EQ(paged->Payload->Paging.Size, 0);
  EXPECT_FALSE(paged->Payload->Messages.has_value());

  auto app = root->Application->CreateApp();
  ASSERT_TRUE(app);
  EXPECT_EQ(app->Payload->Token, "");
  auto user = root->User->CurrentUser();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->Error(), "[GET /current/user][200] currentUserOK  &{ID:0 Name: Admin:false}");
}

// With no params given there is no body, and the length is still sent as an explicit zero.
TEST_F(ServiceCasesTest, AbsentBodiesSendPostsWithoutBody) {
  auto root = ClientAnswering(200, "");
  ASSERT_TRUE(root->Application->CreateApp());
  ASSERT_TRUE(root->User->CreateUser());
  ASSERT_TRUE(root->User->UpdateCurrentUser());
  for (const auto& sent : fake_->Requests()) {
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(testsupport::BodyText(sent), "");
    EXPECT_EQ(HeaderOf(sent, "Content-Length"), "0");
  }
}

TEST_F(ServiceCasesTest, EmptyPasswordIsLeftOutOfTheBody) {
  auto root = ClientAnswering(200, "");
  auto params = client::user::NewUpdateCurrentUserParams().WithBody(
      std::make_shared<model::UserExternalPass>());
  ASSERT_TRUE(root->User->UpdateCurrentUser(&params));
  // The unset password does not appear as an empty string; what remains is an empty object and the
  // newline that ends the encoded body.
  EXPECT_EQ(testsupport::BodyText(fake_->Last()), "{}\n");
}

TEST_F(ServiceCasesTest, StreamAnswerIsReadToItsFirstValueOnly) {
  // The text after the first object is not valid JSON, so a decoder that read on to the end would
  // fail.
  auto root = ClientAnswering(200, R"({"id":1} this is never read)");
  auto message = root->Message->StreamMessages();
  ASSERT_TRUE(message) << message.error().Error();
  EXPECT_EQ(message->Payload->ID, 1u);
}

TEST_F(ServiceCasesTest, StreamMessagesKnowsServerErrors) {
  auto root = ClientAnswering(500, R"({"error":"Internal Server Error","errorCode":500})");
  auto message = root->Message->StreamMessages();
  ASSERT_FALSE(message);
  // As yields null when the error holds another record type, hence the check before the payload is
  // read.
  const auto* record = message.error().As<client::message::StreamMessagesInternalServerError>();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Payload->ErrorCode, 500);
}

}  // namespace
}  // namespace clarid
