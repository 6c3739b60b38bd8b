// The library's 23 operations against the stand-in server: what each one sends is what
// the server's route takes, with the credentials the API asks for, and each answer, a
// refusal included, decodes into the operation's own record.
#include <gtest/gtest.h>

#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/clarid/factory.hpp>
#include <clarid/restclient/http/http_client.hpp>
#include "memory_file.hpp"
#include "support/test_server.hpp"
#include "support/transport_world.hpp"

namespace clarid {
namespace {

namespace application = client::application;
namespace message = client::message;
namespace user = client::user;

// Runs two long scenarios through a client made by MakeHttpClient against a TestServer that is
// started with this token, so both sides know it. Within a scenario the order of steps matters:
// ids, tokens and passwords from earlier answers feed later calls, and the expected counts depend
// on what has been created or deleted so far. Calls are made as the admin, with a client token,
// with an application's token or as a newly made user, and the refused ones are read through the
// refusal helper. GoogleTest builds a new fixture for each test, so neither scenario sees the
// other's data.
constexpr const char* kClientToken = "ClientTokenOne1";

class StandInServerTest : public ::testing::Test {
 protected:
  StandInServerTest()
      : root_(NewClient(ParseURLReference(server_.Url()).value(), http::MakeHttpClient(),
                        testsupport::TransportWorld())) {}
  static auto admin() { return auth::BasicAuth("admin", "admin"); }
  static auto clientToken() { return auth::TokenAuth(kClientToken); }

  // Has to be declared before root_: members are initialised in the order of declaration, and
  // root_ is built from this server's URL.
  testsupport::TestServer server_{{"--client-token", kClientToken}};
  std::shared_ptr<client::ClaridREST> root_;
};

// The server's Error text of a refused call, read back from the operation's own record.
template <class Record, class Answer>
std::string refusal(const Answer& answer) {
  // Success and a foreign error both give a text that matches none of the expected refusals, so
  // the comparison fails and its output shows what really happened.
  if (answer) return "no refusal";
  // The word template is needed because the type of answer depends on a template parameter;
  // without it the "<" would be read as less-than.
  const Record* record = answer.error().template As<Record>();
  return record ? record->Payload->ErrorDescription : "another error: " + answer.error().Error();
}

// Follows one application from creation to deletion, with its messages in between. The message
// steps count on ids 1 and 2 being given to "one" and "two".
TEST_F(StandInServerTest, ApplicationsAndTheirMessages) {
  auto version = root_->Version->GetVersion();
  ASSERT_TRUE(version) << version.error().Error();
  EXPECT_EQ(version->Payload->Version, "2.0.0");

  auto app = std::make_shared<model::Application>();
  app->Name = "backup";
  // The params are a temporary whose address is passed. It lives until the end of the full
  // expression, so the pointer is good for this call but must not be kept.
  auto created =
      root_->Application->CreateApp(&application::NewCreateAppParams().WithBody(app), admin());
  ASSERT_TRUE(created) << created.error().Error();
  const auto app_id = static_cast<std::int64_t>(created->Payload->ID);
  // Kept for two uses: to show that renaming leaves the token as it was, and to push messages as
  // the application itself.
  const std::string app_token = created->Payload->Token;

  auto renamed = std::make_shared<model::Application>();
  renamed->Name = "nightly";
  auto updated = root_->Application->UpdateApplication(
      &application::NewUpdateApplicationParams().WithID(app_id).WithBody(renamed), clientToken());
  ASSERT_TRUE(updated) << updated.error().Error();
  EXPECT_EQ(updated->Payload->Name, "nightly");
  EXPECT_EQ(updated->Payload->Token, app_token);

  auto image = root_->Application->UploadAppImage(
      &application::NewUploadAppImageParams().WithID(app_id).WithFile(
          std::make_shared<testsupport::MemoryFile>("/tmp/logo.png", "PNG")),
      admin());
  ASSERT_TRUE(image) << image.error().Error();
  // Only the last part of the file's path shows up in the image path; the directory is gone.
  EXPECT_EQ(image->Payload->Image, "image/logo.png");

  // Two messages from the new application, one with extras.
  for (const char* text : {"one", "two"}) {
    auto sent = std::make_shared<model::Message>();
    sent->Message = text;
    // One side is made a std::string so that the contents are compared; two plain char pointers
    // would compare addresses.
    if (text == std::string("two")) sent->Extras = model::JSONObject::Parse(R"({"a":1})").value();
    auto pushed = root_->Message->CreateMessage(&message::NewCreateMessageParams().WithBody(sent),
                                                auth::TokenAuth(app_token));
    ASSERT_TRUE(pushed) << pushed.error().Error();
    EXPECT_EQ(pushed->Payload->Extras, sent->Extras);
  }
  // Newest comes first: with a limit of 1 the page holds "two", recognised by its extras, and the
  // next link carries since=2, the id of the last message shown.
  auto listed =
      root_->Message->GetMessages(&message::NewGetMessagesParams().WithLimit(1), clientToken());
  ASSERT_TRUE(listed) << listed.error().Error();
  ASSERT_EQ(listed->Payload->Messages->size(), 1u);
  EXPECT_EQ(listed->Payload->Messages->at(0)->Extras.Text(), R"({"a":1})");
  EXPECT_EQ(listed->Payload->Paging.Next, "/message?limit=1&since=2");
  // Takes the same step as that link: since=2 asks for messages with lower ids, which leaves only
  // "one".
  auto of_app = root_->Message->GetAppMessages(
      &message::NewGetAppMessagesParams().WithID(app_id).WithSince(2), admin());
  ASSERT_TRUE(of_app) << of_app.error().Error();
  ASSERT_EQ(of_app->Payload->Messages->size(), 1u);
  EXPECT_EQ(of_app->Payload->Messages->at(0)->Message, "one");

  // The first deletion removes message 1, so the identical second call is refused as not found.
  EXPECT_TRUE(root_->Message->DeleteMessage(&message::NewDeleteMessageParams().WithID(1), admin()));
  EXPECT_EQ(refusal<message::DeleteMessageNotFound>(root_->Message->DeleteMessage(
                &message::NewDeleteMessageParams().WithID(1), admin())),
            "message with id 1 doesn't exist");
  EXPECT_TRUE(root_->Message->DeleteAppMessages(
      &message::NewDeleteAppMessagesParams().WithID(app_id), clientToken()));
  EXPECT_TRUE(root_->Message->DeleteMessages(nullptr, admin()));
  // This token was good enough to push messages, yet it is refused for deleting them.
  EXPECT_EQ(refusal<message::DeleteMessagesUnauthorized>(
                root_->Message->DeleteMessages(nullptr, auth::TokenAuth(app_token))),
            "you need to provide a valid access token or user credentials to access this api");
  // An ordinary request to the stream is no WebSocket upgrade.
  EXPECT_EQ(refusal<message::StreamMessagesBadRequest>(
                root_->Message->StreamMessages(nullptr, clientToken())),
            "GET /stream needs a WebSocket upgrade");

  auto apps = root_->Application->GetApps(nullptr, admin());
  ASSERT_TRUE(apps) << apps.error().Error();
  // The scenario made one application, so the other was on the server from the start.
  EXPECT_EQ(apps->Payload->size(), 2u);
  EXPECT_TRUE(
      root_->Application->DeleteApp(&application::NewDeleteAppParams().WithID(app_id), admin()));
  EXPECT_EQ(refusal<application::DeleteAppNotFound>(root_->Application->DeleteApp(
                &application::NewDeleteAppParams().WithID(app_id), admin())),
            "app with id " + std::to_string(app_id) + " doesn't exist");
}

// Takes bob through an ordinary account, promotion, a password change and removal. Each step signs
// in with the password that holds at that point.
TEST_F(StandInServerTest, ClientsAndUsers) {
  auto laptop = std::make_shared<model::Client>();
  laptop->Name = "laptop";
  auto created = root_->Client->CreateClient(
      &client::client::NewCreateClientParams().WithBody(laptop), admin());
  ASSERT_TRUE(created) << created.error().Error();
  // Signs in with the token just issued, which shows that it works at once. The count of 2 is the
  // new client and one that was there before.
  auto clients = root_->Client->GetClients(nullptr, auth::TokenAuth(created->Payload->Token));
  ASSERT_TRUE(clients) << clients.error().Error();
  EXPECT_EQ(clients->Payload->size(), 2u);
  EXPECT_TRUE(root_->Client->DeleteClient(&client::client::NewDeleteClientParams().WithID(
                                              static_cast<std::int64_t>(created->Payload->ID)),
                                          admin()));

  auto bob = std::make_shared<model::UserExternalWithPass>();
  bob->Name = "bob";
  bob->Pass = "secret";
  auto made = root_->User->CreateUser(&user::NewCreateUserParams().WithBody(bob), admin());
  ASSERT_TRUE(made) << made.error().Error();
  const auto bob_id = static_cast<std::int64_t>(made->Payload->ID);
  EXPECT_FALSE(made->Payload->Admin);
  // Bob's password is right but he is no admin, so the answer is the Forbidden record; a wrong
  // password gives Unauthorized, as further down.
  EXPECT_EQ(refusal<user::GetUsersForbidden>(
                root_->User->GetUsers(nullptr, auth::BasicAuth("bob", "secret"))),
            "you are not allowed to access this api");
  auto users = root_->User->GetUsers(nullptr, clientToken());
  ASSERT_TRUE(users) << users.error().Error();
  EXPECT_EQ(users->Payload->size(), 2u);

  // The same object is sent again with an empty password, which leaves the stored one alone: bob
  // still signs in with "secret" after the promotion.
  bob->Admin = true;
  bob->Pass = "";
  auto promoted =
      root_->User->UpdateUser(&user::NewUpdateUserParams().WithID(bob_id).WithBody(bob), admin());
  ASSERT_TRUE(promoted) << promoted.error().Error();
  EXPECT_TRUE(promoted->Payload->Admin);
  auto read = root_->User->GetUser(&user::NewGetUserParams().WithID(bob_id),
                                   auth::BasicAuth("bob", "secret"));
  ASSERT_TRUE(read) << read.error().Error();
  EXPECT_EQ(read->Payload->Name, "bob");

  auto pass = std::make_shared<model::UserExternalPass>();
  pass->Pass = "newer";
  EXPECT_TRUE(root_->User->UpdateCurrentUser(&user::NewUpdateCurrentUserParams().WithBody(pass),
                                             auth::BasicAuth("bob", "secret")));
  // The old password must stop working once the new one is set, and the next call shows that
  // "newer" is accepted for the same user id.
  EXPECT_EQ(refusal<user::CurrentUserUnauthorized>(
                root_->User->CurrentUser(nullptr, auth::BasicAuth("bob", "secret"))),
            "you need to provide a valid access token or user credentials to access this api");
  auto me = root_->User->CurrentUser(nullptr, auth::BasicAuth("bob", "newer"));
  ASSERT_TRUE(me) << me.error().Error();
  EXPECT_EQ(me->Payload->ID, static_cast<std::uint64_t>(bob_id));

  // Bob goes last, because the steps above sign in as him; the lookup that follows is made by the
  // admin, so the refusal concerns the missing user and not the credentials.
  EXPECT_TRUE(root_->User->DeleteUser(&user::NewDeleteUserParams().WithID(bob_id), admin()));
  EXPECT_EQ(refusal<user::GetUserNotFound>(
                root_->User->GetUser(&user::NewGetUserParams().WithID(bob_id), admin())),
            "user with id " + std::to_string(bob_id) + " doesn't exist");
}

}  // namespace
}  // namespace clarid
