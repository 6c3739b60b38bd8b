// `clarid push` against servers and networks that fail in every way: each row scripts
// the loopback server's misbehaviour and names the status and the gist of the one line
// the program must end with. No row may crash the program or outlive its time bound.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "harness/process.hpp"
#include "harness/temp_dir.hpp"
#include "support/scripted_server.hpp"
#include "support/test_authority.hpp"
#include "support/test_server.hpp"

namespace clarid::e2e {
namespace {

using namespace std::chrono_literals;
using testsupport::Hold;
using testsupport::JsonAnswer;
using testsupport::Pause;
using testsupport::Reset;
using testsupport::Script;
using testsupport::Send;
using testsupport::SendRepeated;
using testsupport::ServerOptions;
using testsupport::StoredMessageJson;

const std::string kJsonHead = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";

std::string headWithLength(std::size_t length) {
  return kJsonHead + "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

// The scripted server closes after each answer, and says so: a connection it claimed to
// keep and then closed would lose the next request.
std::string redirectTo(const std::string& location) {
  return "HTTP/1.1 307 Temporary Redirect\r\nLocation: " + location +
         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

constexpr std::size_t kHundredMegabytes = 100u << 20;

// What a row needs that exists only while it runs.
struct RowWorld {
  unsigned short closed_port = 0;
  const testsupport::TestAuthority* authority = nullptr;
};

enum class Target { Server, ClosedPort };

struct FaultRow {
  std::string name{};
  std::function<Script(const RowWorld&)> script{};
  // Where --url points; the request may still travel through the proxy below.
  Target target = Target::Server;
  // When set, the server is TLS with this certificate of the test authority.
  std::string certificate{};
  bool trust_authority = false;  // SSL_CERT_FILE names the test authority
  bool through_proxy = false;    // the server is an HTTP proxy named by http_proxy
  int status = 1;
  std::string line{};  // a pattern for the whole line; {url} is the address pushed to
  // Generous, for slow machines and memory checkers, yet far below the 30 s deadline.
  std::chrono::milliseconds bound = 8s;
};

void PrintTo(const FaultRow& row, std::ostream* os) { *os << row.name; }

Script answerWith(std::string bytes) { return {Send(std::move(bytes))}; }

const std::string kRequestFailed = R"(Post "\{url\}/message": )";

const FaultRow kRows[] = {
    {.name = "ConnectionRefused",
     .target = Target::ClosedPort,
     .line = kRequestFailed + "connection refused"},
    {.name = "ResetBeforeTheAnswer",
     .script = [](const RowWorld&) { return Script{Reset()}; },
     .line = kRequestFailed + "connection reset by peer"},
    // Once the head arrived, the failure belongs to the body being decoded; its line
    // still names the exchange.
    {.name = "ResetAfterTheHeaders",
     .script =
         [](const RowWorld&) {
           return Script{Send(headWithLength(400)), Pause(200ms), Reset()};
         },
     .line = kRequestFailed + "connection reset by peer"},
    {.name = "ResetInTheMiddleOfTheBody",
     .script =
         [](const RowWorld&) {
           return Script{Send(headWithLength(400) + R"({"id":7,"appid":1,"mess)"), Pause(200ms),
                         Reset()};
         },
     .line = kRequestFailed + "connection reset by peer"},
    {.name = "ChunkedBodyCutShort",
     .script =
         [](const RowWorld&) {
           return answerWith(kJsonHead +
                             "Transfer-Encoding: chunked\r\n\r\n40\r\n{\"id\":7,\"appid\":1,");
         },
     .line = kRequestFailed + "unexpected EOF"},
    {.name = "BodyShorterThanItsLength",
     .script = [](const RowWorld&) { return answerWith(headWithLength(400) + R"({"id":7,"app)"); },
     .line = kRequestFailed + "unexpected EOF"},
    // Only the first value is read, so the missing rest is never waited for.
    {.name = "CompleteValueShorterThanItsLength",
     .script =
         [](const RowWorld&) { return answerWith(headWithLength(400) + StoredMessageJson()); },
     .status = 0,
     .line = "message created"},
    {.name = "NoFinalLineEnd",
     .script = [](const RowWorld&) { return answerWith(kJsonHead + "Content-Length: 2\r\n"); },
     .line = kRequestFailed + "unexpected EOF"},
    {.name = "StatusLineThatIsNotHttp",
     .script = [](const RowWorld&) { return answerWith("SSH-2.0-Server\r\n\r\n"); },
     .line = kRequestFailed + "malformed HTTP response: bad version"},
    {.name = "HundredKilobyteHeaderLine",
     .script =
         [](const RowWorld&) {
           return answerWith(kJsonHead + "X-Large: " + std::string(100 * 1024, 'a') + "\r\n" +
                             "Content-Length: " + std::to_string(StoredMessageJson().size()) +
                             "\r\n\r\n" + StoredMessageJson());
         },
     .line = kRequestFailed + "server response header field too long"},
    // About 140 KB of head, within the client's limit of 1 MiB for all header lines.
    {.name = "TenThousandHeaderLines",
     .script =
         [](const RowWorld&) {
           std::string head = kJsonHead;
           for (int i = 0; i < 10000; ++i) head += "X-Line-" + std::to_string(i) + ": v\r\n";
           return answerWith(head +
                             "Content-Length: " + std::to_string(StoredMessageJson().size()) +
                             "\r\n\r\n" + StoredMessageJson());
         },
     .status = 0,
     .line = "message created"},
    {.name = "HeaderLinesPastTheirLimit",
     .script =
         [](const RowWorld&) {
           std::string head = kJsonHead;
           const std::string value(60, 'v');
           for (int i = 0; i < 20000; ++i)
             head += "X-Line-" + std::to_string(i) + ": " + value + "\r\n";
           return answerWith(head + "Content-Length: 2\r\n\r\n{}");
         },
     .line = kRequestFailed + "server response headers exceeded 1048576 bytes"},
    {.name = "RedirectLoop",
     .script = [](const RowWorld&) { return answerWith(redirectTo("/message")); },
     .line = kRequestFailed + "stopped after 10 redirects"},
    {.name = "RedirectToAClosedPort",
     .script =
         [](const RowWorld& world) {
           return answerWith(
               redirectTo("http://127.0.0.1:" + std::to_string(world.closed_port) + "/message"));
         },
     .line = R"(Post "http://127\.0\.0\.1:\d+/message": connection refused)"},
    {.name = "HundredMegabyteBodyWithGarbageAfterItsFirstValue",
     .script =
         [](const RowWorld&) {
           const std::string value = StoredMessageJson();
           return Script{Send(headWithLength(kHundredMegabytes) + value),
                         SendRepeated("} garbage {[", kHundredMegabytes - value.size())};
         },
     .status = 0,
     .line = "message created"},
    // Far within the 30 s deadline: the call ends with the value, not with the body.
    {.name = "FirstValueThenSilenceReturnsAtOnce",
     .script =
         [](const RowWorld&) {
           return Script{Send(headWithLength(kHundredMegabytes) + StoredMessageJson()), Hold()};
         },
     .status = 0,
     .line = "message created"},
    {.name = "HundredThousandLevelsOfNesting",
     .script =
         [](const RowWorld&) {
           std::string body = std::string(100000, '[') + std::string(100000, ']');
           return answerWith(headWithLength(body.size()) + body);
         },
     .line = R"(json: invalid input at offset \d+: nested deeper than \d+ levels)"},
    {.name = "HundredThousandObjectsInsideAField",
     .script =
         [](const RowWorld&) {
           std::string body = R"({"title":)";
           for (int i = 0; i < 100000; ++i) body += R"({"a":)";
           body += "1" + std::string(100001, '}');
           return answerWith(headWithLength(body.size()) + body);
         },
     .line = R"(json: invalid input at offset \d+: nested deeper than \d+ levels)"},
    {.name = "TlsFromAnUntrustedAuthority",
     .script = [](const RowWorld&) { return answerWith(JsonAnswer(200, StoredMessageJson())); },
     .certificate = "loopback",
     .line =
         kRequestFailed + "tls: certificate verify failed: unable to get local issuer certificate"},
    {.name = "TlsForAnotherName",
     .script = [](const RowWorld&) { return answerWith(JsonAnswer(200, StoredMessageJson())); },
     .certificate = "elsewhere",
     .trust_authority = true,
     .line = kRequestFailed + "tls: certificate verify failed: IP address mismatch"},
    {.name = "TlsTrustedThroughTheCertificateFile",
     .script = [](const RowWorld&) { return answerWith(JsonAnswer(200, StoredMessageJson())); },
     .certificate = "loopback",
     .trust_authority = true,
     .status = 0,
     .line = "message created"},
    // The address has nothing listening: only the proxy can have answered.
    {.name = "HttpProxyFromTheEnvironment",
     .script = [](const RowWorld&) { return answerWith(JsonAnswer(200, StoredMessageJson())); },
     .target = Target::ClosedPort,
     .through_proxy = true,
     .status = 0,
     .line = "message created"},
};

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string escapeForPattern(const std::string& text) {
  static const std::regex kSpecial(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, kSpecial, R"(\$&)");
}

class FaultMatrix : public ::testing::TestWithParam<FaultRow> {};

TEST_P(FaultMatrix, EndsWithOneLineAndItsStatus) {
  const FaultRow& row = GetParam();
  static const testsupport::TestAuthority authority;
  if (!row.certificate.empty()) {
    ASSERT_TRUE(authority.Ok()) << "openssl could not make certificates";
  }
  RowWorld world{clarid::testsupport::ClosedLoopbackPort(), &authority};

  std::optional<testsupport::ScriptedServer> server;
  if (row.script) {
    ServerOptions options;
    if (!row.certificate.empty()) {
      options.tls_certificate = authority.Certificate(row.certificate);
      options.tls_key = authority.Key(row.certificate);
    }
    server.emplace(std::vector<Script>{row.script(world)}, options);
  }
  const std::string closed_url = "http://127.0.0.1:" + std::to_string(world.closed_port);
  const std::string url = row.target == Target::ClosedPort ? closed_url : server->Url();

  Invocation invocation;
  invocation.args = {"push", "--url", url, "--token", "AppToken1", "hello"};
  const TempDir home;
  invocation.env = BasicEnvironment(home.String(), "tester");
  invocation.time_limit = row.bound;
  if (row.trust_authority) invocation.env["SSL_CERT_FILE"] = authority.CaFile();
  if (row.through_proxy) invocation.env["http_proxy"] = server->Url();

  const auto started = std::chrono::steady_clock::now();
  const Outcome outcome = RunProgram(invocation);
  const auto took = std::chrono::steady_clock::now() - started;

  EXPECT_FALSE(outcome.timed_out) << "still running after " << row.bound.count() << " ms";
  EXPECT_LT(took, row.bound);
  EXPECT_EQ(outcome.status, row.status) << outcome.out << outcome.err;
  const std::regex line("(" + replaceAll(row.line, "\\{url\\}", escapeForPattern(url)) + ")\n");
  EXPECT_TRUE(std::regex_match(outcome.out, line)) << "line: " << outcome.out;
  EXPECT_EQ(outcome.err, "");

  if (row.through_proxy) {
    const auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].starts_with("POST " + closed_url + "/message HTTP/1.1\r\n"))
        << requests[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Push, FaultMatrix, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace clarid::e2e
