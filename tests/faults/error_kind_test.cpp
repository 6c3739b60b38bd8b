// What a program can branch on without matching texts: the kind of every failed
// exchange and the HTTP status of every answer that is an error, through the REST client
// against misbehaving loopback servers.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/clarid/factory.hpp>
#include <clarid/restclient/client/unexpected_status.hpp>
#include "support/closed_port.hpp"
#include "support/scripted_server.hpp"
#include "support/test_authority.hpp"
#include "support/transport_world.hpp"

namespace clarid {

void PrintTo(ErrorKind kind, std::ostream* os) { *os << ErrorKindName(kind); }

namespace faults {
namespace {

using namespace clarid::testsupport;

using namespace std::chrono_literals;

// Where the call goes: the scripted server, a port nobody listens on, or a name that
// the client's lookup does not know.
enum class Target { Server, ClosedPort, UnknownName };

struct KindRow {
  std::string name;
  Script script{};
  Target target = Target::Server;
  bool tls = false;     // the server speaks TLS with a certificate the client does not trust
  bool cancel = false;  // the call's context is cancelled once the server has the request
  ErrorKind kind = ErrorKind::kOther;
  int status = 0;
};

void PrintTo(const KindRow& row, std::ostream* os) { *os << row.name; }

constexpr const char* kUnknownHost = "push.example.invalid";

const std::string kErrorBody = R"({"error":"Unauthorized","errorCode":401,"errorDescription":"x"})";

// Names resolve only here, never through the system: a test stays on loopback.
std::shared_ptr<http::HttpClient> LoopbackOnlyClient() {
  http::HttpClientOptions options;
  options.getenv = [](std::string_view) { return std::optional<std::string>(); };
  options.lookup = [](const std::string& host) {
    return host == "localhost" ? std::vector<std::string>{"127.0.0.1"} : std::vector<std::string>{};
  };
  return http::MakeHttpClient(options);
}

class ErrorKinds : public ::testing::TestWithParam<KindRow> {};

TEST_P(ErrorKinds, SayWhatFailedAndTheStatus) {
  const KindRow& row = GetParam();
  static const TestAuthority authority;
  std::optional<ScriptedServer> server;
  std::string url;
  switch (row.target) {
    case Target::Server: {
      ServerOptions options;
      if (row.tls) {
        ASSERT_TRUE(authority.Ok()) << "openssl could not make certificates";
        options.tls_certificate = authority.Certificate("loopback");
        options.tls_key = authority.Key("loopback");
      }
      server.emplace(std::vector<Script>{row.script}, options);
      url = server->Url();
      break;
    }
    case Target::ClosedPort:
      url = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort());
      break;
    case Target::UnknownName:
      url = std::string("http://") + kUnknownHost + ":80";
      break;
  }
  auto parsed = ParseURLReference(url);
  ASSERT_TRUE(parsed) << url;
  auto root = NewClient(*parsed, LoopbackOnlyClient(), testsupport::TransportWorld());
  auto params = client::message::NewCreateMessageParams().WithTimeout(300ms).WithBody(
      std::make_shared<model::Message>());
  std::thread canceller;
  if (row.cancel) {
    auto context = Context::Background();
    params.WithContext(context);
    canceller = std::thread([context, &server] {
      for (int i = 0; i < 1000 && server->Requests().empty(); ++i) std::this_thread::sleep_for(5ms);
      context->Cancel();
    });
  }

  const auto result = root->Message->CreateMessage(&params, auth::TokenAuth("AppToken1"));
  if (canceller.joinable()) canceller.join();

  ASSERT_FALSE(result) << "the call succeeded";
  EXPECT_EQ(result.error().Kind(), row.kind) << result.error().Error();
  EXPECT_EQ(result.error().StatusCode(), row.status) << result.error().Error();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ErrorKinds,
    ::testing::Values(
        KindRow{.name = "NothingListens",
                .target = Target::ClosedPort,
                .kind = ErrorKind::kConnectionRefused},
        KindRow{.name = "NameUnknown",
                .target = Target::UnknownName,
                .kind = ErrorKind::kNameNotResolved},
        KindRow{.name = "UntrustedCertificate",
                .script = {Hold()},
                .tls = true,
                .kind = ErrorKind::kTlsFailure},
        KindRow{.name = "SilentServer", .script = {Hold()}, .kind = ErrorKind::kTimeout},
        KindRow{.name = "SilentServerCancelled",
                .script = {Hold()},
                .cancel = true,
                .kind = ErrorKind::kCancelled},
        KindRow{.name = "NotHttp",
                .script = {Send("SSH-2.0-OpenSSH\r\n\r\n")},
                .kind = ErrorKind::kProtocolError},
        KindRow{.name = "BodyCutShort",
                .script = {Send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                "Content-Length: 100\r\n\r\n{\"id\":")},
                .kind = ErrorKind::kProtocolError},
        KindRow{
            .name = "ClosedWithoutAnAnswer", .script = {Reset()}, .kind = ErrorKind::kAnswerLost},
        KindRow{.name = "UndecodableSuccess",
                .script = {Send(JsonAnswer(200, "{\"id\":"))},
                .kind = ErrorKind::kOther},
        KindRow{.name = "ListedStatus",
                .script = {Send(JsonAnswer(401, kErrorBody))},
                .kind = ErrorKind::kOther,
                .status = 401},
        KindRow{.name = "UnlistedStatus",
                .script = {Send(JsonAnswer(418, "{}"))},
                .kind = ErrorKind::kOther,
                .status = 418},
        // Its body is not read, so it cannot pass the limit of what is read.
        KindRow{.name = "UnlistedStatusWithAHugeBody",
                .script = {Send("HTTP/1.1 418 Teapot\r\nContent-Type: application/json\r\n"
                                "Content-Length: 104857600\r\n\r\n"),
                           SendRepeated(std::string(64 << 10, 'x'), 100u << 20)},
                .kind = ErrorKind::kOther,
                .status = 418}),
    [](const auto& info) { return info.param.name; });

// A redirect whose target refuses the connection: the first server had the request and
// may have acted on it, so the failure is no promise that nothing was sent.
TEST(ErrorKinds, RefusedRedirectTargetIsNoCallThatSentNothing) {
  const std::string target =
      "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/message";
  ScriptedServer server({{Send("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + target +
                               "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")}});
  auto url = ParseURLReference(server.Url());
  ASSERT_TRUE(url);
  auto root = NewClient(*url, LoopbackOnlyClient());
  auto params =
      client::message::NewCreateMessageParams().WithBody(std::make_shared<model::Message>());
  const auto result = root->Message->CreateMessage(&params, auth::TokenAuth("AppToken1"));
  ASSERT_FALSE(result) << "the call succeeded";
  EXPECT_EQ(result.error().Error(), "Post \"" + target + "\": connection refused");
  EXPECT_EQ(result.error().Kind(), ErrorKind::kAnswerLost);
  EXPECT_EQ(server.Requests().size(), 1u);
}

// The code a program branches on is the record's own, for every status of an operation.
TEST(ErrorKinds, RecordsAndTheUnexpectedStatusCarryTheirCode) {
  using namespace client::message;
  const ErrorValue errors[] = {
      MakeTypedError<CreateMessageBadRequest>(), MakeTypedError<CreateMessageUnauthorized>(),
      MakeTypedError<CreateMessageForbidden>(),
      MakeTypedError<client::UnexpectedStatusError>("unknown error", nullptr, 502)};
  const int codes[] = {400, 401, 403, 502};
  for (std::size_t i = 0; i < std::size(codes); ++i) {
    EXPECT_EQ(errors[i].StatusCode(), codes[i]) << errors[i].Error();
    EXPECT_EQ(errors[i].Kind(), ErrorKind::kOther) << errors[i].Error();
  }
  EXPECT_EQ(MakeError("plain").StatusCode(), 0);
}

}  // namespace
}  // namespace faults
}  // namespace clarid
