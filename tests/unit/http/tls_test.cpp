// TLS against loopback servers whose certificates come from a test authority: trusted
// only through SSL_CERT_FILE or SSL_CERT_DIR, and only for the names they carry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "exchange_support.hpp"
#include "restclient/http/internal/wire_connection.hpp"
#include "restclient/tls/secure_stream.ipp"
#include "restclient/tls/tls_context.hpp"
#include "support/loopback_server.hpp"
#include "support/test_authority.hpp"

namespace clarid::http {

using namespace clarid::testsupport;
namespace {

class TlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { authority_ = new TestAuthority(); }
  static void TearDownTestSuite() {
    delete authority_;
    authority_ = nullptr;
  }
  void SetUp() override {
    if (!authority_->Ok()) GTEST_SKIP() << "the openssl command could not make certificates";
  }

  static std::unique_ptr<LoopbackServer> Serve(
      const std::string& cert, std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)>& tls) {
    tls = ServerTls(authority_->Certificate(cert), authority_->Key(cert));
    return std::make_unique<LoopbackServer>(Answering([](const RecordedRequest& request) {
                                              return Reply(200, "secure " + request.target);
                                            }),
                                            LoopbackServer::Options{.tls = tls.get()});
  }

  static TestAuthority* authority_;
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> tls_{nullptr, &SSL_CTX_free};
};

TestAuthority* TlsTest::authority_ = nullptr;

struct TlsCase {
  std::string name;
  std::string cert;   // the server's certificate
  std::string host;   // the name the client asks for
  std::string trust;  // "file", "dir" or "" (system roots only)
  std::string cause;  // empty when the exchange works
};

class TlsTrustTest : public TlsTest, public ::testing::WithParamInterface<TlsCase> {};

TEST_P(TlsTrustTest, VerifiesChainAndName) {
  const auto& c = GetParam();
  auto server = Serve(c.cert, tls_);
  std::map<std::string, std::string> environment;
  if (c.trust == "file") environment["SSL_CERT_FILE"] = authority_->CaFile();
  if (c.trust == "dir") environment["SSL_CERT_DIR"] = authority_->HashedDir();
  auto client = MakeHttpClient(WithEnvironment(environment));
  const std::string authority = c.host + ":" + std::to_string(server->Port());
  for (int call = 0; call < 2; ++call) {
    auto response =
        client->Do(MakeRequest("GET", authority, "/version", {}, std::nullopt, "https"));
    if (!c.cause.empty()) {
      ASSERT_FALSE(response);
      EXPECT_EQ(response.error().Error(), "Get \"https://" + authority + "/version\": " + c.cause);
      continue;
    }
    ASSERT_TRUE(response) << response.error().Error();
    EXPECT_EQ(ReadAll(**response).value_or("?"), "secure /version");
  }
  if (c.cause.empty()) {
    EXPECT_EQ(server->Accepted(), 1);  // the TLS connection is kept too
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TlsTrustTest,
    ::testing::Values(TlsCase{"TrustedByFile", "localhost", "localhost", "file", ""},
                      TlsCase{"TrustedByHashedDir", "localhost", "localhost", "dir", ""},
                      TlsCase{"AddressInCertificate", "localhost", "127.0.0.1", "file", ""},
                      TlsCase{
                          "UnknownAuthority", "localhost", "localhost", "",
                          "tls: certificate verify failed: unable to get local issuer certificate"},
                      TlsCase{"OtherName", "elsewhere", "localhost", "file",
                              "tls: certificate verify failed: hostname mismatch"},
                      TlsCase{"AddressNotInCertificate", "name-only", "127.0.0.1", "file",
                              "tls: certificate verify failed: IP address mismatch"}),
    [](const auto& info) { return info.param.name; });

// The server answers 401 to the head and closes without reading the body: the answer
// that came first is the outcome, not the broken write.
TEST_F(TlsTest, EarlyAnswerToALargeBodyIsTheOutcome) {
  tls_ = ServerTls(authority_->Certificate("localhost"), authority_->Key("localhost"));
  LoopbackServer server(
      [](ServerConnection& connection) {
        if (connection.ReadHead()) connection.Write(Reply(401, "no", {"Connection: close"}));
      },
      {.tls = tls_.get()});
  auto client = MakeHttpClient(WithEnvironment({{"SSL_CERT_FILE", authority_->CaFile()}}));
  const std::string large(16 << 20, 'm');
  auto response =
      client->Do(MakeRequest("POST", "localhost:" + std::to_string(server.Port()), "/message",
                             {{"Content-Length", std::to_string(large.size())}}, large, "https"));
  ASSERT_TRUE(response) << response.error().Error();
  EXPECT_EQ((*response)->StatusCode(), 401);
  EXPECT_EQ(ReadAll(**response).value_or("?"), "no");
}

// A session whose peer has gone: the handshake's first write fails with the broken pipe
// as a value, and the process is not ended by SIGPIPE (which a plain write(2) to the
// gone peer raises; a server that answers early and closes makes one mid-body).
TEST(TlsSessionTest, WriteToAGonePeerIsAnErrorNotASignal) {
  auto context = http_internal::MakeTlsContext(http_internal::TrustSettings{});
  ASSERT_TRUE(context) << context.error().Error();
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  ::close(ends[1]);
  auto session = (*context)->NewSession(ends[0], http_internal::Origin{"https", "localhost", 443});
  ASSERT_TRUE(session) << session.error().Error();
  const http_internal::TlsStep step = (*session)->Handshake();
  ::close(ends[0]);
  EXPECT_EQ(step.kind, http_internal::TlsStep::Kind::kSystem);
  EXPECT_EQ(step.code, static_cast<unsigned long>(EPIPE));
}

// A failed step is an error whatever its code, also one whose cause went unrecorded.
TEST(TlsSessionTest, FailedStepWithoutACodeIsStillAnError) {
  EXPECT_TRUE(http_internal::TlsStepError({http_internal::TlsStep::Kind::kTls, 0, 0}));
  EXPECT_TRUE(http_internal::TlsStepError({http_internal::TlsStep::Kind::kTls, 0, 42}));
  EXPECT_FALSE(http_internal::TlsStepError({http_internal::TlsStep::Kind::kDone, 3, 0}));
}

TEST_F(TlsTest, DroppedAnswerWithSmallRestKeepsTheConnection) {
  tls_ = ServerTls(authority_->Certificate("localhost"), authority_->Key("localhost"));
  LoopbackServer server(
      Answering([](const RecordedRequest&) { return Reply(200, std::string(3000, 'x')); }),
      {.tls = tls_.get()});
  auto client = MakeHttpClient(WithEnvironment({{"SSL_CERT_FILE", authority_->CaFile()}}));
  for (int call = 0; call < 3; ++call) {
    auto response = client->Do(MakeRequest("GET", "localhost:" + std::to_string(server.Port()), "/",
                                           {}, std::nullopt, "https"));
    ASSERT_TRUE(response) << response.error().Error();
    char first[10];
    ASSERT_TRUE((*response)->Body().Read(first));
  }
  EXPECT_EQ(server.Accepted(), 1);
}

}  // namespace
}  // namespace clarid::http
