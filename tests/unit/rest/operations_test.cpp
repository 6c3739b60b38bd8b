// Every one of the 24 operations in one table: what it sends (method, path, query,
// body, credentials), what a 200 answer gives, the record and text of each error status
// it lists, and the unexpected-status error for every status it does not list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/clarid/factory.hpp>
#include "memory_file.hpp"
#include "support/fake_http_client.hpp"
#include "support/transport_world.hpp"

namespace clarid {
namespace {

using testsupport::CountingSource;
using testsupport::FakeHttpClient;
using testsupport::FakeResponse;
using testsupport::HeaderOf;
using testsupport::MemoryFile;
using testsupport::WithoutAddresses;
using Auth = std::shared_ptr<const auth::AuthInfoWriter>;

// What a call gave back, whatever its operation.
struct Outcome {
  // Run fills this for a success and `error` for a failure, never both, so a test can tell the
  // outcome by which one is set.
  std::optional<std::string> ok_text;
  std::optional<ErrorValue> error;
  // Whether the error is the operation's record for that status.
  std::function<bool(const ErrorValue&, int)> is_record;
};
using Call = std::function<Outcome(client::ClaridREST&, const Auth&)>;

// Left undefined, so a type that is not a client::Reader is refused at compile time. The
// specialisation below takes the error types out of the reader's own argument list.
template <class ReaderType>
struct RecordsOf;
template <class Ok, class... Errs>
struct RecordsOf<client::Reader<Ok, Errs...>> {
  // With no error types the expression below never touches either parameter, hence the
  // maybe_unused marks.
  static bool Has([[maybe_unused]] const ErrorValue& error, [[maybe_unused]] int code) {
    // True only if one listed type has this status code and the error really holds that type. For
    // a reader without error types, the final false is the whole result.
    return ((Errs::kCode == code && error.As<Errs>() != nullptr) || ... || false);
  }
};

// ReaderType is named by the caller because it cannot be deduced from the lambda. The operations
// return different result types, and this wraps them all as one Call, so they fit into one table.
template <class ReaderType, class F>
Call Run(F f) {
  // The lambda is copied into the Call, which is kept in the table and run long after Operations()
  // has returned.
  return [f](client::ClaridREST& root, const Auth& auth) {
    auto result = f(root, auth);
    Outcome outcome;
    // Stored for failures and successes alike; a test asks it later with the status it made the
    // server answer.
    outcome.is_record = &RecordsOf<ReaderType>::Has;
    if (result) {
      // A success prints itself through Error() as well, which gives lines such as "[GET
      // /version][200] getVersionOK ..." for the comparison with the row's ok_text.
      outcome.ok_text = result->Error();
    } else {
      outcome.error = result.error();
    }
    return outcome;
  };
}

// Rows are filled by position, so the order of these members is the order of the values in
// Operations(). A member added in the middle would shift every row.
struct OperationCase {
  std::string name;
  Call call;
  std::string method;
  // The path and query as sent, with the ID filled in, such as "/message/0". It also serves as the
  // fake's stub target, whereas `pattern` keeps "{id}" as the texts show it.
  std::string target;
  std::optional<std::string> body;  // "{boundary}" stands for the multipart boundary
  std::string pattern;
  std::string op_id;
  std::string ok_body;
  std::string ok_text;  // addresses blanked
  // The statuses for which the operation has its own record. One test walks through these, and
  // another skips them and expects the general error for the rest.
  std::set<int> errors;
  bool credentials = true;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OperationCase. Failures then name the row instead of dumping its contents.
void PrintTo(const OperationCase& c, std::ostream* out) { *out << c.name; }

// T has to be written out at the call, since it cannot be deduced from a generic lambda.
template <class T>
std::shared_ptr<T> Make(std::function<void(T&)> fill) {
  auto value = std::make_shared<T>();
  fill(*value);
  return value;
}

// StreamMessages gets this record twice in its body, yet its expected text shows a single message.
const std::string kMessageJSON = R"({"id":42,"appid":3,"message":"m","title":"t","priority":5,)"
                                 R"("date":"2024-03-01T10:00:00Z"})";
const std::string kMessageText =
    "&{ID:42 ApplicationID:3 Message:m Title:t Priority:5 Date:2024-03-01 10:00:00 +0000 UTC}";
const std::string kPagedJSON =
    R"({"paging":{"size":1,"since":0,"limit":100},"messages":[{"id":1}]})";
// Messages are printed as pointers, so only their number shows: one message, one blanked address.
// An absent "next" prints as nothing.
const std::string kPagedText = "&{Paging:{Next: Size:1 Since:0 Limit:100} Messages:[0xADDR]}";
const std::string kAppJSON =
    R"({"id":3,"token":"AbCdEfGhIjKlMnO","name":"n","description":"d","image":"i.png"})";
// The answer carries neither a user ID nor messages, so these print as 0 and as an empty list.
const std::string kAppText =
    "&{ID:3 Token:AbCdEfGhIjKlMnO UserID:0 Name:n Description:d Image:i.png Messages:[]}";
const std::string kUserJSON = R"({"id":1,"name":"admin","admin":true})";
const std::string kUserText = "&{ID:1 Name:admin Admin:true}";
const std::string kListJSON = R"([{"id":1},{"id":2}])";
// Given to operations whose success has no payload. SuccessGivesItsRecord checks that not even a
// first read of it takes place.
const std::string kIgnoredBody = R"({"not":"read"})";

// Makes a new record on each call, so the create row and the update row share the expected JSON
// but not the object.
std::shared_ptr<model::Application> AppBody() {
  return Make<model::Application>([](auto& a) {
    a.Name = "n";
    a.Description = "d";
  });
}
// The unset id, token and image are written with their empty values, while the user ID and the
// messages do not appear at all. The newline at the end counts towards Content-Length.
const std::string kAppBodyJSON = R"({"id":0,"token":"","name":"n","description":"d","image":""})"
                                 "\n";

std::shared_ptr<model::UserExternalWithPass> UserBody() {
  return Make<model::UserExternalWithPass>([](auto& u) {
    u.Name = "bob";
    u.Admin = true;
    u.Pass = "pw";
  });
}
const std::string kUserBodyJSON = R"({"id":0,"name":"bob","admin":true,"pass":"pw"})"
                                  "\n";

namespace message = client::message;
namespace application = client::application;
namespace clients = client::client;
namespace user = client::user;
namespace version = client::version;

// Each row holds the call, the request it must produce, a 200 answer with its expected text, and
// the statuses with records of their own. The four parameterised tests read nothing but these
// rows, so covering a new operation means adding a row and raising the count at the end of the
// file.
std::vector<OperationCase> Operations() {
  return {
      {"GetVersion",
       Run<version::GetVersionReader>([](auto& r, auto&) { return r.Version->GetVersion(); }),
       "GET",
       "/version",
       std::nullopt,
       "/version",
       "getVersion",
       R"({"version":"2.0.1","commit":"abc","buildDate":"d"})",
       "[GET /version][200] getVersionOK  &{Version:2.0.1 Commit:abc BuildDate:d}",
       {},
       false},
      {"CreateMessage",
       Run<message::CreateMessageReader>([](auto& r, auto& a) {
         auto p = message::NewCreateMessageParams().WithBody(
             Make<model::Message>([](auto& m) { m.Message = "m"; }));
         return r.Message->CreateMessage(&p, a);
       }),
       "POST",
       "/message",
       R"({"id":0,"appid":0,"message":"m","title":"","priority":0,"date":"0001-01-01T00:00:00Z"})"
       "\n",
       "/message",
       "createMessage",
       kMessageJSON,
       "[POST /message][200] createMessageOK  " + kMessageText,
       {400, 401, 403}},
      {"GetMessages",
       Run<message::GetMessagesReader>([](auto& r, auto& a) {
         // Setting only `since` keeps the default limit, so the query holds both, with limit
         // first.
         auto p = message::NewGetMessagesParams().WithSince(5);
         return r.Message->GetMessages(&p, a);
       }),
       "GET",
       "/message?limit=100&since=5",
       std::nullopt,
       "/message",
       "getMessages",
       kPagedJSON,
       "[GET /message][200] getMessagesOK  " + kPagedText,
       {400, 401, 403}},
      {"DeleteMessages",
       Run<message::DeleteMessagesReader>(
           [](auto& r, auto& a) { return r.Message->DeleteMessages(nullptr, a); }),
       "DELETE",
       "/message",
       std::nullopt,
       "/message",
       "deleteMessages",
       kIgnoredBody,
       "[DELETE /message][200] deleteMessagesOK ",
       {401, 403}},
      {"DeleteMessage",
       Run<message::DeleteMessageReader>([](auto& r, auto& a) {
         // An ID of 0 must reach the path as "/message/0" and not be taken for a missing one.
         auto p = message::NewDeleteMessageParams().WithID(0);
         return r.Message->DeleteMessage(&p, a);
       }),
       "DELETE",
       "/message/0",
       std::nullopt,
       "/message/{id}",
       "deleteMessage",
       kIgnoredBody,
       "[DELETE /message/{id}][200] deleteMessageOK ",
       {400, 401, 403, 404}},
      {"GetAppMessages",
       Run<message::GetAppMessagesReader>([](auto& r, auto& a) {
         // A `since` of 0 that was set on purpose is sent as since=0. Left unset, it would be
         // missing from the query.
         auto p = message::NewGetAppMessagesParams().WithID(7).WithSince(0);
         return r.Message->GetAppMessages(&p, a);
       }),
       "GET",
       "/application/7/message?limit=100&since=0",
       std::nullopt,
       "/application/{id}/message",
       "getAppMessages",
       kPagedJSON,
       "[GET /application/{id}/message][200] getAppMessagesOK  " + kPagedText,
       {400, 401, 403, 404}},
      {"DeleteAppMessages",
       Run<message::DeleteAppMessagesReader>([](auto& r, auto& a) {
         // Negative IDs go into the path with their sign, without a check on the client's side.
         auto p = message::NewDeleteAppMessagesParams().WithID(-3);
         return r.Message->DeleteAppMessages(&p, a);
       }),
       "DELETE",
       "/application/-3/message",
       std::nullopt,
       "/application/{id}/message",
       "deleteAppMessages",
       kIgnoredBody,
       "[DELETE /application/{id}/message][200] deleteAppMessagesOK ",
       {400, 401, 403, 404}},
      {"StreamMessages",
       Run<message::StreamMessagesReader>(
           [](auto& r, auto& a) { return r.Message->StreamMessages(nullptr, a); }),
       "GET",
       "/stream",
       std::nullopt,
       "/stream",
       "streamMessages",
       kMessageJSON + "\n" + kMessageJSON,
       "[GET /stream][200] streamMessagesOK  " + kMessageText,
       {400, 401, 403, 500}},
      {"GetClients",
       Run<clients::GetClientsReader>(
           [](auto& r, auto& a) { return r.Client->GetClients(nullptr, a); }),
       "GET",
       "/client",
       std::nullopt,
       "/client",
       "getClients",
       kListJSON,
       "[GET /client][200] getClientsOK  [0xADDR 0xADDR]",
       {401, 403}},
      {"CreateClient",
       Run<clients::CreateClientReader>([](auto& r, auto& a) {
         auto p = clients::NewCreateClientParams().WithBody(
             Make<model::Client>([](auto& c) { c.Name = "phone"; }));
         return r.Client->CreateClient(&p, a);
       }),
       "POST",
       "/client",
       R"({"id":0,"token":"","name":"phone"})"
       "\n",
       "/client",
       "createClient",
       R"({"id":2,"token":"CxX","name":"phone"})",
       "[POST /client][200] createClientOK  &{ID:2 Token:CxX UserID:0 Name:phone}",
       {400, 401, 403}},
      {"UpdateClient",
       Run<clients::UpdateClientReader>([](auto& r, auto& a) {
         // The ID given here goes only into the path: the target ends in /3 while the body still
         // says "id":0.
         auto p = clients::NewUpdateClientParams()
                      .WithBody(Make<model::Client>([](auto& c) { c.Name = "desk"; }))
                      .WithID(3);
         return r.Client->UpdateClient(&p, a);
       }),
       "PUT",
       "/client/3",
       R"({"id":0,"token":"","name":"desk"})"
       "\n",
       "/client/{id}",
       "updateClient",
       R"({"id":3,"token":"CxX","name":"desk"})",
       "[PUT /client/{id}][200] updateClientOK  &{ID:3 Token:CxX UserID:0 Name:desk}",
       {400, 401, 403, 404}},
      {"DeleteClient",
       Run<clients::DeleteClientReader>([](auto& r, auto& a) {
         auto p = clients::NewDeleteClientParams().WithID(7);
         return r.Client->DeleteClient(&p, a);
       }),
       "DELETE",
       "/client/7",
       std::nullopt,
       "/client/{id}",
       "deleteClient",
       kIgnoredBody,
       "[DELETE /client/{id}][200] deleteClientOK ",
       {400, 401, 403, 404}},
      {"GetApps",
       Run<application::GetAppsReader>(
           [](auto& r, auto& a) { return r.Application->GetApps(nullptr, a); }),
       "GET",
       "/application",
       std::nullopt,
       "/application",
       "getApps",
       kListJSON,
       "[GET /application][200] getAppsOK  [0xADDR 0xADDR]",
       {401, 403}},
      {"CreateApp",
       Run<application::CreateAppReader>([](auto& r, auto& a) {
         auto p = application::NewCreateAppParams().WithBody(AppBody());
         return r.Application->CreateApp(&p, a);
       }),
       "POST",
       "/application",
       kAppBodyJSON,
       "/application",
       "createApp",
       kAppJSON,
       "[POST /application][200] createAppOK  " + kAppText,
       {400, 401, 403}},
      {"UpdateApplication",
       Run<application::UpdateApplicationReader>([](auto& r, auto& a) {
         // The path asks for 12 and the canned answer says 3. The expected text shows 3, so the
         // result is taken from the answer and not from the request.
         auto p = application::NewUpdateApplicationParams().WithBody(AppBody()).WithID(12);
         return r.Application->UpdateApplication(&p, a);
       }),
       "PUT",
       "/application/12",
       kAppBodyJSON,
       "/application/{id}",
       "updateApplication",
       kAppJSON,
       "[PUT /application/{id}][200] updateApplicationOK  " + kAppText,
       {400, 401, 403, 404}},
      {"DeleteApp",
       Run<application::DeleteAppReader>([](auto& r, auto& a) {
         auto p = application::NewDeleteAppParams().WithID(0);
         return r.Application->DeleteApp(&p, a);
       }),
       "DELETE",
       "/application/0",
       std::nullopt,
       "/application/{id}",
       "deleteApp",
       kIgnoredBody,
       "[DELETE /application/{id}][200] deleteAppOK ",
       {400, 401, 403, 404}},
      {"UploadAppImage",
       Run<application::UploadAppImageReader>([](auto& r, auto& a) {
         // The name includes directories, but the expected part header carries only "logo.png".
         // The boundary is new to the test on each run, so the row writes a placeholder for it.
         auto p = application::NewUploadAppImageParams()
                      .WithFile(std::make_shared<MemoryFile>("/tmp/icons/logo.png", "PNG"))
                      .WithID(-3);
         return r.Application->UploadAppImage(&p, a);
       }),
       "POST",
       "/application/-3/image",
       "--{boundary}\r\nContent-Disposition: form-data; name=\"file\"; filename=\"logo.png\"\r\n"
       "Content-Type: application/octet-stream\r\n\r\nPNG\r\n--{boundary}--\r\n",
       "/application/{id}/image",
       "uploadAppImage",
       kAppJSON,
       "[POST /application/{id}/image][200] uploadAppImageOK  " + kAppText,
       {400, 401, 403, 404, 500}},
      {"GetUsers",
       Run<user::GetUsersReader>([](auto& r, auto& a) { return r.User->GetUsers(nullptr, a); }),
       "GET",
       "/user",
       std::nullopt,
       "/user",
       "getUsers",
       kListJSON,
       "[GET /user][200] getUsersOK  [0xADDR 0xADDR]",
       {401, 403}},
      {"CreateUser",
       Run<user::CreateUserReader>([](auto& r, auto& a) {
         auto p = user::NewCreateUserParams().WithBody(UserBody());
         return r.User->CreateUser(&p, a);
       }),
       "POST",
       "/user",
       kUserBodyJSON,
       "/user",
       "createUser",
       kUserJSON,
       "[POST /user][200] createUserOK  " + kUserText,
       {400, 401, 403}},
      {"GetUser",
       Run<user::GetUserReader>([](auto& r, auto& a) {
         auto p = user::NewGetUserParams().WithID(0);
         return r.User->GetUser(&p, a);
       }),
       "GET",
       "/user/0",
       std::nullopt,
       "/user/{id}",
       "getUser",
       kUserJSON,
       "[GET /user/{id}][200] getUserOK  " + kUserText,
       {400, 401, 403, 404}},
      {"UpdateUser",
       Run<user::UpdateUserReader>([](auto& r, auto& a) {
         // Users are updated by POST, unlike clients and applications, whose rows expect PUT.
         auto p = user::NewUpdateUserParams().WithBody(UserBody()).WithID(5);
         return r.User->UpdateUser(&p, a);
       }),
       "POST",
       "/user/5",
       kUserBodyJSON,
       "/user/{id}",
       "updateUser",
       kUserJSON,
       "[POST /user/{id}][200] updateUserOK  " + kUserText,
       {400, 401, 403, 404}},
      {"DeleteUser",
       Run<user::DeleteUserReader>([](auto& r, auto& a) {
         auto p = user::NewDeleteUserParams().WithID(-1);
         return r.User->DeleteUser(&p, a);
       }),
       "DELETE",
       "/user/-1",
       std::nullopt,
       "/user/{id}",
       "deleteUser",
       kIgnoredBody,
       "[DELETE /user/{id}][200] deleteUserOK ",
       {400, 401, 403, 404}},
      {"CurrentUser",
       Run<user::CurrentUserReader>(
           [](auto& r, auto& a) { return r.User->CurrentUser(nullptr, a); }),
       "GET",
       "/current/user",
       std::nullopt,
       "/current/user",
       "currentUser",
       kUserJSON,
       "[GET /current/user][200] currentUserOK  " + kUserText,
       {401, 403}},
      {"UpdateCurrentUser",
       Run<user::UpdateCurrentUserReader>([](auto& r, auto& a) {
         // This body has a single field, so the password must arrive without an ID or a name
         // beside it.
         auto p = user::NewUpdateCurrentUserParams().WithBody(
             Make<model::UserExternalPass>([](auto& u) { u.Pass = "new"; }));
         return r.User->UpdateCurrentUser(&p, a);
       }),
       "POST",
       "/current/user/password",
       R"({"pass":"new"})"
       "\n",
       "/current/user/password",
       "updateCurrentUser",
       kIgnoredBody,
       "[POST /current/user/password][200] updateCurrentUserOK ",
       {400, 401, 403}},
  };
}

// Gives the ending of an operation's error name. The default stands for 500, the one other status
// in the table, so a row that lists a further status needs a case here.
std::string Suffix(int code) {
  switch (code) {
    case 400:
      return "BadRequest";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "NotFound";
    default:
      return "InternalServerError";
  }
}

// Runs a row's call through the REST client over a fake transport and keeps the traces for the
// tests: the fake with its recorded requests, the source of the answer's body, and the bytes read
// from a streamed upload. Each CallWith replaces them, so they describe the latest call only.
class OperationsTest : public ::testing::TestWithParam<OperationCase> {
 protected:
  // Answers the operation's request with `code` and `body`, reading a streamed request body
  // to its end as a server would; any other request goes unanswered.
  Outcome CallWith(int code, std::string body) {
    auto fake = std::make_shared<FakeHttpClient>();
    // The handler refers to `code` and `body`, which end with this function. Afterwards fake_ may
    // be asked for what it recorded, but no further request may go through it.
    fake->Register(GetParam().method, GetParam().target,
                   [&](const http::Request& request) -> Result<std::unique_ptr<http::Response>> {
                     // Tests call this in a loop on one fixture, so bytes of an earlier upload
                     // must not remain.
                     streamed_.clear();
                     if (ByteSource* stream = testsupport::BodyStream(request)) {
                       char buffer[7];  // small, so parts cross piece boundaries
                       while (true) {
                         auto n = stream->Read(buffer);
                         if (!n) return Fail(n.error());
                         // A read of zero bytes marks the end of the stream. A read error is
                         // handed back as the transport's own failure.
                         if (*n == 0) break;
                         streamed_.append(buffer, *n);
                       }
                     }
                     auto response = std::make_unique<FakeResponse>(
                         code, std::to_string(code) + " Status",
                         std::vector<http::Header>{{"Content-Type", "application/json"}}, body);
                     // Taken before the response is moved away. The source is shared, so its read
                     // count can still be checked once the client has dropped the response.
                     body_ = response->BodySource();
                     return std::unique_ptr<http::Response>(std::move(response));
                   });
    fake_ = fake;
    auto root = NewClient(ParseURLReference("http://clarid.test/").value(), fake,
                          testsupport::TransportWorld());
    // The token is offered to every row. The GetVersion call ignores it, which is what lets
    // SendsItsRequest demand that no key header is sent there.
    Outcome outcome = GetParam().call(*root, auth::TokenAuth("tok"));
    // EXPECT is needed here, as the fatal ASSERT macros work only in functions that return void.
    EXPECT_THAT(fake->Verify(), ::testing::IsEmpty());
    return outcome;
  }

  std::shared_ptr<FakeHttpClient> fake_;
  std::shared_ptr<CountingSource> body_;
  std::string streamed_;
};

TEST_P(OperationsTest, SendsItsRequest) {
  const OperationCase& c = GetParam();
  CallWith(200, c.ok_body);
  const http::Request sent = fake_->Last();
  EXPECT_EQ(sent.method, c.method);
  // The whole URL is compared as text, so the order of the query parameters matters too.
  EXPECT_EQ(sent.url.String(), "http://clarid.test" + c.target);
  EXPECT_EQ(HeaderOf(sent, "Accept"), "application/json");
  EXPECT_EQ(HeaderOf(sent, "X-Clarid-Key"),
            c.credentials ? std::optional<std::string>("tok") : std::nullopt);

  // Names are compared as a list, so order, extra headers and repeated ones all count. A GET with
  // credentials sends Accept and X-Clarid-Key; a DELETE adds Content-Type between them; a POST
  // with a body in memory adds Content-Length before that.
  std::vector<std::string> names;
  for (const auto& header : sent.headers) names.push_back(header.first);
  std::vector<std::string> expected{"Accept"};
  // Whether this is an upload is read from the request itself: a streamed body has no
  // Content-Length, so the list of headers depends on it.
  const bool upload = testsupport::BodyStream(sent) != nullptr;
  if ((c.method == "POST" || c.method == "PUT") && !upload) expected.push_back("Content-Length");
  if (c.method != "GET") expected.push_back("Content-Type");
  if (c.credentials) expected.push_back("X-Clarid-Key");
  EXPECT_EQ(names, expected);

  if (upload) {
    const std::string type = HeaderOf(sent, "Content-Type").value_or("");
    const std::string prefix = "multipart/form-data; boundary=";
    ASSERT_EQ(type.substr(0, prefix.size()), prefix);
    const std::string boundary = type.substr(prefix.size());
    EXPECT_GE(boundary.size(), 30u);
    std::string body = *c.body;
    // The row has the ten-character placeholder twice, before the part and at the close. Both must
    // become the boundary announced in the header.
    for (auto at = body.find("{boundary}"); at != std::string::npos; at = body.find("{boundary}"))
      body.replace(at, 10, boundary);
    // The handler has already read the stream to its end, so the body is compared with the bytes
    // it collected on the way.
    EXPECT_EQ(streamed_, body);
    EXPECT_TRUE(sent.body->pieces.empty());
  } else if (c.body) {
    EXPECT_EQ(testsupport::BodyText(sent).value_or("<none>"), *c.body);
    EXPECT_EQ(HeaderOf(sent, "Content-Length"), std::to_string(c.body->size()));
  } else {
    EXPECT_EQ(testsupport::BodyText(sent).value_or("<none>"), c.method == "POST" ? "" : "<none>");
  }
}

TEST_P(OperationsTest, SuccessGivesItsRecord) {
  const OperationCase& c = GetParam();
  const Outcome outcome = CallWith(200, c.ok_body);
  ASSERT_TRUE(outcome.ok_text) << outcome.error->Error();
  EXPECT_EQ(WithoutAddresses(*outcome.ok_text), c.ok_text);
  // A success without payload never reads the body.
  EXPECT_EQ(body_->reads > 0, c.ok_text.back() != ' ');
}

// Each status gets a new fake and a new client from CallWith. GetVersion lists no statuses, so for
// that row the loop has nothing to do.
TEST_P(OperationsTest, ListedErrorStatusesGiveTheirRecords) {
  const OperationCase& c = GetParam();
  for (const int code : c.errors) {
    const Outcome outcome = CallWith(code, R"({"error":"E","errorCode":)" + std::to_string(code) +
                                               R"(,"errorDescription":"D"})");
    ASSERT_TRUE(outcome.error) << code;
    // Checks the type of the error as well as its text, so the record of another status would not
    // pass.
    EXPECT_TRUE(outcome.is_record(*outcome.error, code)) << code;
    // For GetClients and 401 this gives "[GET /client][401] getClientsUnauthorized", two blanks
    // and the printed record.
    EXPECT_EQ(outcome.error->Error(), "[" + c.method + " " + c.pattern + "][" +
                                          std::to_string(code) + "] " + c.op_id + Suffix(code) +
                                          "  &{Error:E ErrorCode:" + std::to_string(code) +
                                          " ErrorDescription:D}");
  }
}

TEST_P(OperationsTest, OtherStatusesGiveTheUnexpectedStatusError) {
  const OperationCase& c = GetParam();
  // The list mixes statuses that no row lists, such as 204 and 503, with those that only some do.
  // Even 201 and 204 must end as errors, since the operations know no success but 200. For
  // GetVersion all nine are tried.
  for (const int code : {201, 204, 301, 400, 401, 403, 404, 500, 503}) {
    if (c.errors.contains(code)) continue;
    // The body has a second line so that the comparison below can show that only the first one
    // enters the error text.
    const Outcome outcome = CallWith(code, "{\"error\":\"E\"}\nsecond line");
    ASSERT_TRUE(outcome.error) << code;
    const auto* unexpected = outcome.error->As<client::UnexpectedStatusError>();
    ASSERT_NE(unexpected, nullptr) << code;
    EXPECT_EQ(unexpected->Code, code);
    // The fake's status text is, say, "503 Status"; the message gives the number once, in the
    // brackets, and then only "Status".
    EXPECT_EQ(outcome.error->Error(),
              "unknown error (status " + std::to_string(code) + R"(): Status: {"error":"E"})");
  }
}

// The row's name becomes part of the test's name, so names must be unique and made of letters and
// digits. Four tests over 24 rows give 96 runs.
INSTANTIATE_TEST_SUITE_P(All, OperationsTest, ::testing::ValuesIn(Operations()),
                         [](const auto& info) { return info.param.name; });

// Fails when a row is added or lost without this number being changed as well.
TEST(OperationsTableTest, CoversEveryOperation) { EXPECT_EQ(Operations().size(), 24u); }

}  // namespace
}  // namespace clarid
