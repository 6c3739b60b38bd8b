// What CreateMessage puts on the wire and how its answers are read, against the fake
// HTTP client: request line, headers and body, paths, schemes, deadlines, credentials,
// the reader's rules and texts, and the debug dumps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/clarid/factory.hpp>
#include <clarid/restclient/clarid/url.hpp>
#include "support/fake_http_client.hpp"
#include "support/transport_world.hpp"

namespace clarid {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testsupport::Answer;
using testsupport::CountingSource;
using testsupport::FakeHttpClient;
using testsupport::HeaderNames;
using testsupport::HeaderOf;
using testsupport::WithoutAddresses;
namespace message = client::message;

constexpr auto kZeroMessage =
    "&{ID:0 ApplicationID:0 Message: Title: Priority:0 Date:0001-01-01 00:00:00 +0000 UTC}";

class WireTest : public ::testing::Test {
 protected:
  std::shared_ptr<client::ClaridREST> ClientFor(
      std::string_view url, FakeHttpClient::Handler handler,
      transport::TransportOptions world = testsupport::TransportWorld()) {
    fake_ = std::make_shared<FakeHttpClient>(std::move(handler));
    auto root = NewClient(ParseURLReference(url).value(), fake_, std::move(world));
    return root;
  }

  std::shared_ptr<FakeHttpClient> fake_;
};

TEST_F(WireTest, CreateMessageWithoutParametersSendsAnEmptyPostUnderTheDefaultTimeout) {
  auto root = ClientFor("http://clarid.test:8080", Answer(200, "{}"));
  const auto before = std::chrono::steady_clock::now();
  ASSERT_TRUE(root->Message->CreateMessage());
  const auto after = std::chrono::steady_clock::now();

  const http::Request sent = fake_->Last();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.url.String(), "http://clarid.test:8080/message");
  EXPECT_THAT(sent.headers, ElementsAre(http::Header{"Accept", "application/json"},
                                        http::Header{"Content-Length", "0"},
                                        http::Header{"Content-Type", "application/json"}));
  EXPECT_EQ(testsupport::BodyText(sent).value_or("<none>"), "");
  EXPECT_EQ(testsupport::BodyStream(sent), nullptr);
  EXPECT_EQ(sent.context, nullptr);
  EXPECT_GE(sent.deadline, before + std::chrono::seconds(30));
  EXPECT_LE(sent.deadline, after + std::chrono::seconds(30));
}

TEST_F(WireTest, CreateMessageWithBodyAndTokenSendsTheJsonAndTheKeyHeader) {
  auto root = ClientFor("http://clarid.test", Answer(200, "{}"));
  auto body = std::make_shared<model::Message>();
  body->Message = "done";
  body->Title = "Backup";
  body->Priority = 5;
  auto params = message::NewCreateMessageParams().WithBody(body);
  ASSERT_TRUE(root->Message->CreateMessage(&params, auth::TokenAuth("AbCdEfGhIjKlMnO")));

  const http::Request sent = fake_->Last();
  const std::string json = R"({"id":0,"appid":0,"message":"done","title":"Backup","priority":5,)"
                           R"("date":"0001-01-01T00:00:00Z"})"
                           "\n";
  EXPECT_EQ(testsupport::BodyText(sent).value_or(""), json);
  EXPECT_THAT(sent.headers, ElementsAre(http::Header{"Accept", "application/json"},
                                        http::Header{"Content-Length", std::to_string(json.size())},
                                        http::Header{"Content-Type", "application/json"},
                                        http::Header{"X-Clarid-Key", "AbCdEfGhIjKlMnO"}));
}

TEST_F(WireTest, BasePathIsJoinedWithThePatternAndCleaned) {
  struct Case {
    std::string url;
    std::string target;
  };
  for (const Case& c : std::vector<Case>{
           {"http://h", "/message"},
           {"http://h/", "/message"},
           {"http://h/notify", "/notify/message"},
           {"http://h/notify/", "/notify/message"},
           {"http://h//a/./b/../notify//", "/a/notify/message"},
           {"http://h/my%20base", "/my%20base/message"},
       }) {
    auto root = ClientFor(c.url, Answer(200, "{}"));
    ASSERT_TRUE(root->Message->CreateMessage()) << c.url;
    EXPECT_EQ(fake_->Last().url.target, c.target) << c.url;
  }
}

TEST_F(WireTest, QueryKeysAreSortedAndOptionalValuesLeftOutWhenAbsent) {
  auto root = ClientFor("http://h", Answer(200, "{}"));
  struct Case {
    message::GetMessagesParams params;
    std::string target;
  };
  for (const Case& c : std::vector<Case>{
           {message::NewGetMessagesParams().WithSince(5), "/message?limit=100&since=5"},
           {message::NewGetMessagesParams().WithSince(5).WithLimit(100),
            "/message?limit=100&since=5"},
           {message::NewGetMessagesParams().WithLimit(std::nullopt), "/message"},
           {message::NewGetMessagesParams().WithLimit(-5).WithSince(0),
            "/message?limit=-5&since=0"},
       }) {
    ASSERT_TRUE(root->Message->GetMessages(&c.params));
    EXPECT_EQ(fake_->Last().url.target, c.target);
  }
  ASSERT_TRUE(root->Message->GetMessages());
  EXPECT_EQ(fake_->Last().url.target, "/message?limit=100");
}

TEST_F(WireTest, PathIdsAreSignedDecimal) {
  auto root = ClientFor("http://h", Answer(200, ""));
  for (const auto& [id, target] : std::vector<std::pair<std::int64_t, std::string>>{
           {0, "/message/0"},
           {7, "/message/7"},
           {-3, "/message/-3"},
           {INT64_MIN, "/message/-9223372036854775808"}}) {
    auto params = message::NewDeleteMessageParams().WithID(id);
    ASSERT_TRUE(root->Message->DeleteMessage(&params));
    EXPECT_EQ(fake_->Last().url.target, target);
    EXPECT_EQ(fake_->Last().method, "DELETE");
    // A DELETE without body declares its media type but no length.
    EXPECT_EQ(HeaderOf(fake_->Last(), "Content-Type"), "application/json");
    EXPECT_EQ(HeaderOf(fake_->Last(), "Content-Length"), std::nullopt);
    EXPECT_FALSE(fake_->Last().body);
  }
}

TEST_F(WireTest, GetSendsNeitherTypeNorLength) {
  auto root = ClientFor("http://h", Answer(200, "{}"));
  ASSERT_TRUE(root->Version->GetVersion());
  EXPECT_THAT(fake_->Last().headers, ElementsAre(http::Header{"Accept", "application/json"}));
  EXPECT_FALSE(fake_->Last().body);
}

TEST_F(WireTest, SchemeFollowsTheTransportListThenTheOperations) {
  struct Case {
    std::string url;
    std::string scheme;
  };
  for (const Case& c : std::vector<Case>{{"http://h", "http"},
                                         {"https://h", "https"},
                                         {"HTTPS://h", "https"},
                                         {"ftp://h", "ftp"},
                                         {"h", "https"}}) {
    auto root = ClientFor(c.url, Answer(200, "{}"));
    ASSERT_TRUE(root->Message->CreateMessage()) << c.url;
    EXPECT_EQ(fake_->Last().url.scheme, c.scheme) << c.url;
  }
}

TEST(PickSchemeTest, PrefersHttpsInListsOfMoreThanOneEntry) {
  const std::array<std::string_view, 2> operation{"http", "https"};
  const std::array<std::string_view, 1> blank{""};
  EXPECT_EQ(transport::PickScheme({"http"}, operation), "http");
  EXPECT_EQ(transport::PickScheme({}, operation), "https");
  EXPECT_EQ(transport::PickScheme({""}, operation), "https");
  EXPECT_EQ(transport::PickScheme({"", "https"}, operation), "https");
  EXPECT_EQ(transport::PickScheme({"ws", "wss"}, operation), "ws");
  EXPECT_EQ(transport::PickScheme({"https", "http"}, {}), "https");
  EXPECT_EQ(transport::PickScheme({}, {}), "http");
  EXPECT_EQ(transport::PickScheme({""}, blank), "http");
}

// One row per kind of answer to CreateMessage: what the call gives back.
struct AnswerCase {
  std::string name;
  int code;
  std::optional<std::string> content_type;
  std::string body;
  std::string text;  // the text of the record or error, addresses blanked
  bool success;
  bool body_read;
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class CreateMessageAnswerTest : public WireTest,
                                public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(CreateMessageAnswerTest, GivesTheRecordOrErrorWithItsText) {
  const AnswerCase& c = GetParam();
  std::shared_ptr<CountingSource> body;
  auto root = ClientFor("http://h", Answer(c.code, c.body, c.content_type, &body));
  auto result = root->Message->CreateMessage();
  ASSERT_EQ(result.has_value(), c.success) << (result ? result->Error() : result.error().Error());
  const std::string text = result ? result->Error() : result.error().Error();
  EXPECT_EQ(WithoutAddresses(text), c.text);
  EXPECT_EQ(body->reads > 0, c.body_read);
}

const std::string kErrorBody =
    R"({"error":"Unauthorized","errorCode":401,"errorDescription":"you need to provide a valid access token"})";

INSTANTIATE_TEST_SUITE_P(
    Answers, CreateMessageAnswerTest,
    ::testing::Values(
        AnswerCase{"EmptyBody", 200, "application/json", "",
                   std::string("[POST /message][200] createMessageOK  ") + kZeroMessage, true,
                   true},
        AnswerCase{"Null", 200, "application/json", "null",
                   std::string("[POST /message][200] createMessageOK  ") + kZeroMessage, true,
                   true},
        AnswerCase{"StoredMessage", 200, "application/json",
                   R"({"id":42,"appid":3,"message":"done","title":"Backup","priority":5,)"
                   R"("date":"2024-03-01T10:00:00Z"})",
                   "[POST /message][200] createMessageOK  &{ID:42 ApplicationID:3 Message:done "
                   "Title:Backup Priority:5 Date:2024-03-01 10:00:00 +0000 UTC}",
                   true, true},
        AnswerCase{"CharsetParameter", 200, "application/json; charset=utf-8", R"({"id":1})",
                   "[POST /message][200] createMessageOK  &{ID:1 ApplicationID:0 Message: "
                   "Title: Priority:0 Date:0001-01-01 00:00:00 +0000 UTC}",
                   true, true},
        AnswerCase{"MixedCaseType", 200, "Application/JSON", R"({"id":1})",
                   "[POST /message][200] createMessageOK  &{ID:1 ApplicationID:0 Message: "
                   "Title: Priority:0 Date:0001-01-01 00:00:00 +0000 UTC}",
                   true, true},
        AnswerCase{"NoContentType", 200, std::nullopt, R"({"id":1})",
                   "[POST /message][200] createMessageOK  &{ID:1 ApplicationID:0 Message: "
                   "Title: Priority:0 Date:0001-01-01 00:00:00 +0000 UTC}",
                   true, true},
        AnswerCase{"EmptyContentType", 200, "", "",
                   std::string("[POST /message][200] createMessageOK  ") + kZeroMessage, true,
                   true},
        AnswerCase{"Xml", 200, "application/xml", "<Message><ID>3</ID><Title>x</Title></Message>",
                   "[POST /message][200] createMessageOK  &{ID:3 ApplicationID:0 Message: "
                   "Title:x Priority:0 Date:0001-01-01 00:00:00 +0000 UTC}",
                   true, true},
        AnswerCase{"PlainText", 200, "text/plain; charset=utf-8", "ok",
                   "200 OK (the answer is text/plain, not a record)", false, false},
        AnswerCase{"Html", 200, "text/html", "<html></html>",
                   "200 OK (the answer is text/html, not a record)", false, false},
        AnswerCase{"OctetStream", 200, "application/octet-stream", "x",
                   "200 OK (the answer is application/octet-stream, not a record)", false, false},
        AnswerCase{"HtmlRefusal", 401, "Text/HTML; charset=utf-8", "<html>401</html>",
                   "401 Unauthorized (the answer is text/html, not a record)", false, false},
        AnswerCase{"PlainRefusal", 403, "text/plain", "denied",
                   "403 Forbidden (the answer is text/plain, not a record)", false, false},
        AnswerCase{"HtmlBadRequest", 400, "text/html", "<html>400</html>",
                   "400 Bad Request (the answer is text/html, not a record)", false, false},
        AnswerCase{"Png", 200, "image/png", "x", R"(no consumer: "image/png")", false, false},
        AnswerCase{"TrailingWord", 200, "image/png x", "x",
                   R"(parse content type: mime: unexpected content after media subtype)", false,
                   false},
        AnswerCase{"BadParameter", 200, "application/json; charset", "{}",
                   "parse content type: mime: invalid media parameter", false, false},
        AnswerCase{"NoMediaType", 200, "/json", "{}", "parse content type: mime: no media type",
                   false, false},
        AnswerCase{"BadRequest", 400, "application/json",
                   R"({"error":"Bad Request","errorCode":400,"errorDescription":"empty message"})",
                   "[POST /message][400] createMessageBadRequest  &{Error:Bad Request "
                   "ErrorCode:400 ErrorDescription:empty message}",
                   false, true},
        AnswerCase{"Unauthorized", 401, "application/json", kErrorBody,
                   "[POST /message][401] createMessageUnauthorized  &{Error:Unauthorized "
                   "ErrorCode:401 ErrorDescription:you need to provide a valid access token}",
                   false, true},
        AnswerCase{"UnauthorizedWithoutBody", 401, "application/json", "",
                   "[POST /message][401] createMessageUnauthorized  &{Error: ErrorCode:0 "
                   "ErrorDescription:}",
                   false, true},
        AnswerCase{"Forbidden", 403, "application/json", kErrorBody,
                   "[POST /message][403] createMessageForbidden  &{Error:Unauthorized "
                   "ErrorCode:401 ErrorDescription:you need to provide a valid access token}",
                   false, true},
        AnswerCase{"NotFound", 404, "application/json", kErrorBody,
                   "unknown error (status 404): Status: " + kErrorBody, false, true},
        AnswerCase{"ServerError", 500, "text/html", "<html>oops</html>\n<p>more</p>",
                   "unknown error (status 500): Status: <html>oops</html>", false, true},
        AnswerCase{"Created", 201, "application/json", "{}",
                   "unknown error (status 201): Status: {}", false, true},
        AnswerCase{"NoContent", 204, std::nullopt, "", "unknown error (status 204): Status", false,
                   true}),
    [](const auto& info) { return info.param.name; });

TEST_F(WireTest, ErrorRecordsAreRecoveredByType) {
  auto root = ClientFor("http://h", Answer(401, kErrorBody));
  auto result = root->Message->CreateMessage();
  ASSERT_FALSE(result);
  const auto* record = result.error().As<message::CreateMessageUnauthorized>();
  ASSERT_NE(record, nullptr);
  ASSERT_NE(record->Payload, nullptr);
  EXPECT_EQ(record->Payload->ErrorCode, 401);
  EXPECT_EQ(result.error().As<message::CreateMessageForbidden>(), nullptr);

  root = ClientFor("http://h", Answer(404, ""));
  result = root->Message->CreateMessage();
  ASSERT_FALSE(result);
  const auto* unexpected = result.error().As<client::UnexpectedStatusError>();
  ASSERT_NE(unexpected, nullptr);
  EXPECT_EQ(unexpected->Code, 404);
  EXPECT_EQ(unexpected->OperationName, "unknown error");
  EXPECT_EQ(unexpected->Response->code, 404);
}

// A proxy's HTML page for a listed status is still that status's record, payload empty,
// so that a caller branching on the record or the status sees the refusal.
TEST_F(WireTest, ListedStatusWithoutRecordFormKeepsItsRecord) {
  auto root = ClientFor("http://h", Answer(403, "<html>403 Forbidden</html>", "text/html"));
  auto result = root->Message->CreateMessage();
  ASSERT_FALSE(result);
  const auto* record = result.error().As<message::CreateMessageForbidden>();
  ASSERT_NE(record, nullptr) << result.error().Error();
  ASSERT_NE(record->Payload, nullptr);
  EXPECT_EQ(record->Payload->ErrorCode, 0);
  EXPECT_EQ(result.error().StatusCode(), 403);
  EXPECT_EQ(result.error().Kind(), ErrorKind::kOther);
  EXPECT_EQ(result.error().As<message::CreateMessageUnauthorized>(), nullptr);
}

TEST_F(WireTest, MalformedJsonGivesTheDecodersError) {
  auto root = ClientFor("http://h", Answer(200, R"({"id":)"));
  auto result = root->Message->CreateMessage();
  ASSERT_FALSE(result);
  model::Message target;
  StringSource same(R"({"id":)");
  auto direct = model::DecodeJSON(same, target);
  ASSERT_FALSE(direct);
  EXPECT_EQ(result.error().Error(), direct.error().Error());
  EXPECT_EQ(result.error().As<message::CreateMessageOK>(), nullptr);
}

TEST_F(WireTest, TransportErrorsPassThroughUnchanged) {
  const ErrorValue refused = MakeError(R"(Post "http://h/message": connection refused)");
  auto root =
      ClientFor("http://h", [&](const http::Request&) -> Result<std::unique_ptr<http::Response>> {
        return Fail(refused);
      });
  auto result = root->Message->CreateMessage();
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().Is(refused));
}

TEST_F(WireTest, ContextReplacesTheTimeoutAndZeroTimeoutHasExpired) {
  auto root = ClientFor("http://h", Answer(200, "{}"));
  auto cancelled = Context::Background();
  cancelled->Cancel();
  auto params =
      message::NewCreateMessageParams().WithContext(cancelled).WithTimeout(std::chrono::hours(1));
  ASSERT_TRUE(root->Message->CreateMessage(&params));
  EXPECT_EQ(fake_->Last().context, cancelled);
  EXPECT_EQ(fake_->Last().deadline, std::chrono::steady_clock::time_point::max());

  for (const auto timeout : {std::chrono::nanoseconds(0), std::chrono::nanoseconds(-5)}) {
    params = message::NewCreateMessageParams().WithTimeout(timeout);
    ASSERT_TRUE(root->Message->CreateMessage(&params));
    EXPECT_EQ(fake_->Last().context, nullptr);
    EXPECT_LE(fake_->Last().deadline, std::chrono::steady_clock::now());
  }

  params = message::NewCreateMessageParams().WithTimeout(std::chrono::nanoseconds::max());
  ASSERT_TRUE(root->Message->CreateMessage(&params));
  EXPECT_EQ(fake_->Last().deadline, std::chrono::steady_clock::time_point::max());
}

TEST_F(WireTest, ParameterHttpClientCarriesTheCall) {
  auto root = ClientFor("http://h", Answer(500, ""));
  auto other = std::make_shared<FakeHttpClient>(Answer(200, "{}"));
  auto params = message::NewCreateMessageParams().WithHTTPClient(other);
  ASSERT_TRUE(root->Message->CreateMessage(&params));
  EXPECT_EQ(other->Requests().size(), 1u);
  EXPECT_TRUE(fake_->Requests().empty());
  fake_->AllowUnusedStubs();
}

// A client that throws leaves nothing of the call behind: neither its credentials nor
// its HTTP client stay referenced, and the next call on the thread sends its own.
TEST_F(WireTest, AThrowingHttpClientKeepsNothingOfTheCall) {
  auto root = ClientFor("http://h", Answer(200, "{}"));
  auto throwing = std::make_shared<FakeHttpClient>(
      [](const http::Request&) -> Result<std::unique_ptr<http::Response>> {
        throw std::runtime_error("client failed");
      });
  auto secret = auth::TokenAuth("Secret0000000001");
  auto params = message::NewCreateMessageParams().WithHTTPClient(throwing);
  EXPECT_THROW(static_cast<void>(root->Message->CreateMessage(&params, secret)),
               std::runtime_error);
  EXPECT_EQ(secret.use_count(), 1);
  EXPECT_EQ(throwing.use_count(), 2);  // here and in the parameters

  ASSERT_TRUE(root->Message->CreateMessage(nullptr, auth::TokenAuth("Other00000000002")));
  EXPECT_EQ(HeaderOf(fake_->Last(), "X-Clarid-Key"), "Other00000000002");
  EXPECT_EQ(secret.use_count(), 1);
}

TEST_F(WireTest, CredentialWriters) {
  struct Case {
    std::shared_ptr<const auth::AuthInfoWriter> writer;
    std::string header;
    std::string value;
  };
  for (const Case& c : std::vector<Case>{
           {auth::TokenAuth("AbCdEfGhIjKlMnO"), "X-Clarid-Key", "AbCdEfGhIjKlMnO"},
           {auth::TokenAuth(" spaced "), "X-Clarid-Key", " spaced "},
           {auth::TokenAuth(""), "X-Clarid-Key", ""},
           {auth::BasicAuth("u", "p"), "Authorization", "Basic dTpw"},
           {auth::BasicAuth("", ""), "Authorization", "Basic Og=="},
           {auth::BasicAuth("a:b", "pässwörd"), "Authorization", "Basic YTpiOnDDpHNzd8O2cmQ="},
           {auth::BasicAuth("admin", "admin"), "Authorization", "Basic YWRtaW46YWRtaW4="},
       }) {
    auto root = ClientFor("http://h", Answer(200, "{}"));
    ASSERT_TRUE(root->User->CurrentUser(nullptr, c.writer));
    const auto sent = fake_->Last();
    EXPECT_EQ(HeaderOf(sent, c.header), c.value);
    EXPECT_THAT(HeaderNames(sent), ElementsAre("Accept", c.header));
  }
}

TEST(DebugSwitchTest, DecidedFromTheEnvironmentWhenTheClientIsMade) {
  struct Case {
    std::map<std::string, std::string> environment;
    bool on;
  };
  for (const Case& c : std::vector<Case>{{{}, false},
                                         {{{"DEBUG", ""}, {"CLARID_DEBUG", ""}}, false},
                                         {{{"DEBUG", "1"}}, true},
                                         {{{"CLARID_DEBUG", "yes"}}, true},
                                         {{{"DEBUG", "0"}}, true}}) {
    auto root = NewClient(ParseURLReference("http://h").value(), nullptr,
                          testsupport::TransportWorld(c.environment));
    EXPECT_EQ(root->Transport->Debug(), c.on) << ::testing::PrintToString(c.environment);
  }
}

// Without an environment of its own the transport reads the process's.
TEST(DebugSwitchTest, TheProcessEnvironmentByDefault) {
  const char* old = std::getenv("CLARID_DEBUG");
  const std::optional<std::string> kept = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("CLARID_DEBUG", "1", 1);
  const bool on = NewClient(ParseURLReference("http://h").value(), nullptr)->Transport->Debug();
  if (kept) {
    ::setenv("CLARID_DEBUG", kept->c_str(), 1);
  } else {
    ::unsetenv("CLARID_DEBUG");
  }
  EXPECT_TRUE(on);
}

TEST_F(WireTest, DebugDumpsMaskCredentialsAndKeepTheBodyReadable) {
  std::ostringstream dump;
  auto root = ClientFor("http://h", Answer(200, R"({"id":9,"message":"stored"})"),
                        testsupport::TransportWorld(dump, {{"CLARID_DEBUG", "1"}}));
  auto body = std::make_shared<model::Message>();
  body->Message = "hello";
  auto params = message::NewCreateMessageParams().WithBody(body);
  auto result = root->Message->CreateMessage(&params, auth::TokenAuth("s3cr3t-token"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Payload->ID, 9u);
  EXPECT_THAT(dump.str(), HasSubstr("POST /message HTTP/1.1\r\n"));
  EXPECT_THAT(dump.str(), HasSubstr("X-Clarid-Key: ********\r\n"));
  EXPECT_THAT(dump.str(), HasSubstr(R"("message":"hello")"));
  EXPECT_THAT(dump.str(), HasSubstr("HTTP/1.1 200 Status\r\n"));
  EXPECT_THAT(dump.str(), HasSubstr(R"({"id":9,"message":"stored"})"));
  EXPECT_THAT(dump.str(), Not(HasSubstr("s3cr3t-token")));

  dump.str("");
  ASSERT_TRUE(root->User->CurrentUser(nullptr, auth::BasicAuth("admin", "pw")));
  EXPECT_THAT(dump.str(), HasSubstr("Authorization: ********\r\n"));
  EXPECT_THAT(dump.str(), Not(HasSubstr("YWRtaW46cHc=")));

  // A password in a body, quotes and backslashes inside it too.
  for (const std::string password : {"pw\"s3cr3t", "pw\\\"s3cr3t\\"}) {
    dump.str("");
    auto user = std::make_shared<model::UserExternalWithPass>();
    user->Name = "new";
    user->Pass = password;
    auto create = client::user::NewCreateUserParams().WithBody(user);
    static_cast<void>(root->User->CreateUser(&create, nullptr));
    EXPECT_THAT(dump.str(), HasSubstr(R"({"id":0,"name":"new","admin":false,"pass":"********"})"));
    EXPECT_THAT(dump.str(), Not(HasSubstr("s3cr3t")));
  }

  dump.str("");
  root = ClientFor("http://h", Answer(200, "{}"), testsupport::TransportWorld(dump));
  ASSERT_TRUE(root->Message->CreateMessage());
  EXPECT_EQ(dump.str(), "");
}

TEST_F(WireTest, SetTransportReachesEveryServiceClient) {
  auto root = ClientFor("http://old", Answer(200, ""));
  auto message_client = root->Message;
  auto other = std::make_shared<FakeHttpClient>(Answer(200, ""));
  root->SetTransport(
      std::make_shared<transport::Transport>("new", "/", std::vector<std::string>{"http"}, other));
  ASSERT_TRUE(message_client->CreateMessage());
  ASSERT_TRUE(root->Application->GetApps());
  ASSERT_TRUE(root->Client->GetClients());
  ASSERT_TRUE(root->User->GetUsers());
  ASSERT_TRUE(root->Version->GetVersion());
  EXPECT_TRUE(fake_->Requests().empty());
  fake_->AllowUnusedStubs();
  ASSERT_EQ(other->Requests().size(), 5u);
  for (const auto& sent : other->Requests()) EXPECT_EQ(sent.url.host, "new");
}

TEST(RootClientTest, DefaultSettings) {
  auto config = client::DefaultTransportConfig();
  EXPECT_EQ(config.Host, "localhost");
  EXPECT_EQ(config.BasePath, "/");
  EXPECT_EQ(config.Schemes, (std::vector<std::string>{"http", "https"}));

  auto root = client::NewHTTPClient();
  EXPECT_EQ(root->Transport->Host(), "localhost");
  EXPECT_EQ(root->Transport->BasePath(), "/");
  EXPECT_EQ(transport::PickScheme(root->Transport->Schemes(), {}), "https");
  EXPECT_EQ(client::Default(), client::Default());

  config.WithHost("h:1").WithBasePath("api").WithSchemes({});
  root = client::NewHTTPClientWithConfig(nullptr, &config);
  EXPECT_EQ(root->Transport->Host(), "h:1");
  EXPECT_EQ(root->Transport->BasePath(), "/api");
  EXPECT_TRUE(root->Transport->Schemes().empty());
}

TEST(NewClientTest, TakesSchemeHostWithPortAndDecodedPath) {
  struct Case {
    std::string url;
    std::string host;
    std::string base_path;
    std::vector<std::string> schemes;
  };
  for (const Case& c : std::vector<Case>{
           {"https://example.host:8443", "example.host:8443", "/", {"https"}},
           {"http://[::1]:80/notify", "[::1]:80", "/notify", {"http"}},
           {"http://u:p@h/a%2Fb?x=1#f", "h", "/a/b", {"http"}},
           {"example.host", "", "/example.host", {""}},
       }) {
    auto root = NewClient(ParseURLReference(c.url).value(), nullptr);
    EXPECT_EQ(root->Transport->Host(), c.host) << c.url;
    EXPECT_EQ(root->Transport->BasePath(), c.base_path) << c.url;
    EXPECT_EQ(root->Transport->Schemes(), c.schemes) << c.url;
  }
}

}  // namespace
}  // namespace clarid
