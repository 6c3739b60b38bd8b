// `clarid push` as a user runs it, against the loopback test server: the wiring that the
// in-process cases cannot see (standard input of each kind, the home folder's file, the
// real HTTP client's texts, the server's own answers) and the exact request it received.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "harness/process.hpp"
#include "harness/temp_dir.hpp"
#include "support/push_texts.hpp"
#include "support/test_server.hpp"

namespace clarid::e2e {
namespace {

using testsupport::kUnauthorizedPushLine;
using testsupport::Placeholders;
using testsupport::SentMessageBody;
struct PushCase {
  std::string name{};
  // {url}, {token} and {closed} (an address where nothing listens) are filled in here, in
  // the configuration, the expected line and the expected body.
  std::vector<std::string> args{};
  Stdin input = Stdin::NullDevice();
  std::optional<std::string> config{};  // the home folder's .clarid/cli.json
  std::vector<std::string> server_flags{};
  std::string out{};
  int status = 0;
  // The one request that reached the server; none when nullopt.
  std::optional<std::string> body{};
  std::string sent_token = "{token}";
};

void PrintTo(const PushCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::string> kBoth{"push", "--url", "{url}", "--token", "{token}"};

std::vector<std::string> with(std::vector<std::string> head, std::vector<std::string> tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

const std::string kCreated = "message created\n";

const std::string kConfigured = R"({"token": "{token}", "url": "{url}"})";

const PushCase kCases[] = {
    // Where the message comes from.
    {.name = "WordsJoinedWithStdinOnATerminal",
     .args = with(kBoth, {"hello", "world"}),
     .input = Stdin::Terminal(),
     .out = kCreated,
     .body = SentMessageBody("hello world")},
    {.name = "PipedLineKeepsItsLineFeed",
     .args = kBoth,
     .input = Stdin::Pipe("hi\n"),
     .out = kCreated,
     .body = SentMessageBody("hi\\n")},
    {.name = "WordsLeaveANonEmptyFileUnread",
     .args = with(kBoth, {"hello"}),
     .input = Stdin::File("from file\n"),
     .out = kCreated,
     .body = SentMessageBody("hello")},
    {.name = "WordsWithTheNullDeviceAreSent",
     .args = with(kBoth, {"hello"}),
     .input = Stdin::NullDevice(),
     .out = kCreated,
     .body = SentMessageBody("hello")},
    {.name = "EmptyPipeAndNoWords",
     .args = kBoth,
     .input = Stdin::EmptyPipe(),
     .out = "a message must be set, either as argument or via stdin\n",
     .status = 1},
    {.name = "EscapedAndInvalidBytesFromAPipe",
     .args = kBoth,
     .input = Stdin::Pipe("<a> & \xe2\x80\xa8 \xff"),
     .out = kCreated,
     .body = SentMessageBody("\\u003ca\\u003e \\u0026 \\u2028 \\ufffd")},
    // The home folder's file, the real client's texts and the server's own answers.
    {.name = "ConfigurationGivesTokenAndUrl",
     .args = {"push", "hi"},
     .config = kConfigured,
     .out = kCreated,
     .body = SentMessageBody("hi")},
    {.name = "AddressWithoutSchemeGetsAHint",
     .args = {"push", "--url", "localhost:8080", "--token", "{token}", "hi"},
     .out = "Post \"localhost:///8080/message\": unsupported protocol scheme \"localhost\"; "
            "did you mean http://localhost:8080?\n",
     .status = 1},
    {.name = "RefusedToken",
     .args = {"push", "--url", "{url}", "--token", "wrong", "hi"},
     .out = kUnauthorizedPushLine + "\n",
     .status = 1,
     .body = SentMessageBody("hi"),
     .sent_token = "wrong"},
    {.name = "RefusedConnection",
     .args = {"push", "--url", "{closed}", "--token", "{token}", "hi"},
     .out = "Post \"{closed}/message\": connection refused\n",
     .status = 1},
};

class Push : public ::testing::TestWithParam<PushCase> {};

TEST_P(Push, PrintsOneLineAndSendsTheMessage) {
  const PushCase& c = GetParam();
  clarid::testsupport::TestServer server(c.server_flags);
  const Placeholders fill{
      {{"{url}", server.Url()},
       {"{token}", server.Token()},
       {"{closed}",
        "http://127.0.0.1:" + std::to_string(clarid::testsupport::ClosedLoopbackPort())}}};

  TempDir home;
  if (c.config) home.Write(".clarid/cli.json", fill(*c.config));
  Invocation invocation{{}, BasicEnvironment(home.String(), "tester"), home.Path(), c.input};
  for (const auto& arg : c.args) invocation.args.push_back(fill(arg));
  const Outcome outcome = RunProgram(invocation);

  ASSERT_FALSE(outcome.timed_out);
  const std::string out = fill(c.out);
  EXPECT_EQ(outcome.out, out);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.status, c.status);

  const auto received = server.Requests();
  if (!c.body) {
    EXPECT_TRUE(received.empty()) << received.size() << " requests reached the server";
    return;
  }
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].target, "/message");
  EXPECT_EQ(received[0].Header("Content-Type"), "application/json");
  EXPECT_EQ(received[0].Header("X-Clarid-Key"), fill(c.sent_token));
  EXPECT_EQ(received[0].body, fill(*c.body));
}

INSTANTIATE_TEST_SUITE_P(Cases, Push, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

// The server stores what push sent: the message reads back as it was typed.
TEST(PushStored, MessageReadsBackFromTheServer) {
  clarid::testsupport::TestServer server;
  TempDir home;
  Invocation invocation{{"push", "--url", server.Url() + "/", "--token", server.Token(), "-t",
                         "Demo", "-p", "5", "hello from clarid"},
                        BasicEnvironment(home.String(), "tester"),
                        home.Path(),
                        Stdin::NullDevice()};
  const Outcome outcome = RunProgram(invocation);
  ASSERT_EQ(outcome.status, 0) << outcome.out;

  auto listed = server.Request("GET", "/message", {{"X-Clarid-Key", server.Token()}});
  ASSERT_EQ(listed.status, 200);
  const auto page = boost::json::parse(listed.body).as_object();
  const auto& messages = page.at("messages").as_array();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].at("message"), "hello from clarid");
  EXPECT_EQ(messages[0].at("title"), "Demo");
  EXPECT_EQ(messages[0].at("priority"), 5);
}

// OpenSSL is loaded at the first https call only, from the TLS module: a push over http
// runs without it. The dynamic loader's own account (LD_DEBUG) says what was opened.
TEST(PushLibraries, OpenSslOnlyForHttps) {
  clarid::testsupport::TestServer server;
  const std::string closed =
      "127.0.0.1:" + std::to_string(clarid::testsupport::ClosedLoopbackPort());
  struct LoadCase {
    std::string url;
    bool loads_tls;
  };
  for (const LoadCase& c : {LoadCase{server.Url(), false}, LoadCase{"https://" + closed, true}}) {
    TempDir home;
    Invocation invocation{{"push", "--url", c.url, "--token", server.Token(), "hi"},
                          BasicEnvironment(home.String(), "tester"),
                          home.Path(),
                          Stdin::NullDevice()};
    invocation.env["LD_DEBUG"] = "files";
    const Outcome outcome = RunProgram(invocation);
    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.status, c.loads_tls ? 1 : 0) << outcome.out;
    EXPECT_EQ(outcome.err.find("clarid-tls.so") != std::string::npos, c.loads_tls) << c.url;
    EXPECT_EQ(outcome.err.find("libssl.so") != std::string::npos, c.loads_tls) << c.url;
    EXPECT_EQ(outcome.err.find("libcrypto.so") != std::string::npos, c.loads_tls) << c.url;
  }
}

// A program copied out of the build tree with the module beside it (as into a container
// image) loads that module, not the one of the build it came from.
TEST(PushLibraries, ModuleBesideACopiedProgram) {
  const std::string closed =
      "https://127.0.0.1:" + std::to_string(clarid::testsupport::ClosedLoopbackPort());
  TempDir copies;
  const std::filesystem::path program = copies.Path() / "clarid";
  const std::filesystem::path module = copies.Path() / "clarid-tls.so";
  std::filesystem::copy_file(ProgramPath(), program);
  std::filesystem::copy_file(ProgramPath().parent_path() / "clarid-tls.so", module);
  TempDir home;
  Invocation invocation{{"push", "--url", closed, "--token", "AbCdEfGhIjKlMnO", "hi"},
                        BasicEnvironment(home.String(), "tester"),
                        home.Path(),
                        Stdin::NullDevice()};
  invocation.program = program;
  invocation.env["LD_DEBUG"] = "files";
  const Outcome outcome = RunProgram(invocation);
  ASSERT_FALSE(outcome.timed_out);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("file=" + module.string()), std::string::npos) << outcome.err;
  const std::string refused = "Post \"" + closed + "/message\": connection refused\n";
  EXPECT_EQ(outcome.out, refused);
}

// The bundle named by SSL_CERT_FILE is read beside the connection: a push over https that
// fails at once ends while it is still read, and still ends with its line and status 1,
// not in OpenSSL's clean-up at exit under the reader.
TEST(PushLibraries, FailingAtOnceWhileTheBundleIsReadEndsWithItsLine) {
  const std::filesystem::path system_bundle = "/etc/ssl/certs/ca-certificates.crt";
  if (!std::filesystem::exists(system_bundle)) GTEST_SKIP() << "no system bundle";
  TempDir home;
  const std::filesystem::path bundle = home.Path() / "bundle.pem";
  {
    std::ifstream in(system_bundle, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(bundle, std::ios::binary);
    for (int copy = 0; copy < 20; ++copy) out << text;  // long enough to outlast the call
  }
  const std::string closed =
      "https://127.0.0.1:" + std::to_string(clarid::testsupport::ClosedLoopbackPort());
  for (int run = 0; run < 10; ++run) {
    Invocation invocation{{"push", "--url", closed, "--token", "AbCdEfGhIjKlMnO", "hi"},
                          BasicEnvironment(home.String(), "tester"),
                          home.Path(),
                          Stdin::NullDevice()};
    invocation.env["SSL_CERT_FILE"] = bundle.string();
    const Outcome outcome = RunProgram(invocation);
    ASSERT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.status, 1) << "run " << run << ": " << outcome.err;
    EXPECT_EQ(outcome.out, "Post \"" + closed + "/message\": connection refused\n");
    EXPECT_EQ(outcome.err, "");
  }
}

}  // namespace
}  // namespace clarid::e2e
