// Secrets stay secret: with the transport's dumps on (DEBUG=1), runs of `push` and `init`
// along their paths of success and refusal never show a token, a password or the basic
// credentials, whole or in part, on standard output, standard error or the terminal.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <optional>
#include <string>
#include <vector>

#include "harness/process.hpp"
#include "harness/temp_dir.hpp"
#include "support/push_texts.hpp"
#include "support/test_server.hpp"

namespace clarid::e2e {
namespace {

using clarid::testsupport::TestServer;

const std::string kUser = "tester";
const std::string kPassword = "Zq7Xw2Vp9Kj4";

std::string base64(const std::string& text) {
  std::string encoded(4 * ((text.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
  encoded.resize(static_cast<std::size_t>(length));
  return encoded;
}

// The first piece of `secret` (six bytes long, or the whole of a shorter one) that
// `shown` holds, if any: a mask that keeps a few characters still leaks them.
std::optional<std::string> leakedPiece(const std::string& shown, const std::string& secret) {
  const std::size_t width = std::min<std::size_t>(6, secret.size());
  for (std::size_t at = 0; at + width <= secret.size(); ++at) {
    if (shown.find(secret.substr(at, width)) != std::string::npos) return secret.substr(at, width);
  }
  return std::nullopt;
}

struct SecretRun {
  std::string name;
  // {url}, {token} and {password} are filled in.
  std::vector<std::string> args;
  std::string answers{};  // piped standard input
  bool token_in_configuration = false;
};

void PrintTo(const SecretRun& run, std::ostream* os) { *os << run.name; }

const std::string kTypedTokenAnswers = "{url}\n1\n{token}\n1\n";
const std::string kCredentialAnswers = "{url}\n2\ntester\nwrong\ntester\n{password}\nApp\n\n2\n";

const SecretRun kRuns[] = {
    {.name = "PushWithTheTokenOption",
     .args = {"push", "--url", "{url}", "--token", "{token}", "hello"}},
    {.name = "PushWithTheConfiguredToken",
     .args = {"push", "hello"},
     .token_in_configuration = true},
    {.name = "PushRefusedForAWrongToken",
     .args = {"push", "--url", "{url}", "--token", "{token}x", "hello"}},
    {.name = "InitWithATypedToken", .args = {"init"}, .answers = kTypedTokenAnswers},
    {.name = "InitWithCredentialsAfterAWrongPassword",
     .args = {"init"},
     .answers = kCredentialAnswers},
};

std::string fill(std::string text, const TestServer& server) {
  const testsupport::Placeholders holes{
      {{"{url}", server.Url()}, {"{token}", server.Token()}, {"{password}", kPassword}}};
  return holes(std::move(text));
}

class SecretsStaySecret : public ::testing::TestWithParam<SecretRun> {};

TEST_P(SecretsStaySecret, InEveryDumpAndLine) {
  const SecretRun& run = GetParam();
  TestServer server({"--user", kUser, "--pass", kPassword});
  TempDir home;
  TempDir work;
  if (run.token_in_configuration) {
    home.Write(".clarid/cli.json",
               R"({"token": ")" + server.Token() + R"(", "url": ")" + server.Url() + R"("})");
  }
  Invocation invocation;
  for (const auto& arg : run.args) invocation.args.push_back(fill(arg, server));
  invocation.env = BasicEnvironment(home.String(), kUser);
  invocation.env["DEBUG"] = "1";
  invocation.cwd = work.Path();
  invocation.input = Stdin::Pipe(fill(run.answers, server));

  const Outcome outcome = RunProgram(invocation);
  ASSERT_FALSE(outcome.timed_out);
  // The dumps are on: a run that wrote none would prove nothing.
  const bool dumped = outcome.err.find("X-Clarid-Key: ") != std::string::npos ||
                      outcome.err.find("Authorization: ") != std::string::npos;
  EXPECT_TRUE(dumped) << outcome.err;

  const std::string shown = outcome.out + outcome.err + outcome.terminal;
  for (const std::string& secret :
       {server.Token(), kPassword, base64(kUser + ":" + kPassword), base64(kUser + ":wrong")}) {
    const auto piece = leakedPiece(shown, secret);
    EXPECT_FALSE(piece) << "'" << *piece << "' of a secret was shown:\n" << shown;
  }
  // The token that init creates is shown where the server's answer is dumped, which is
  // the point of the dump; it never reaches the program's own lines.
  if (run.answers == kCredentialAnswers) {
    const std::string written = home.Read(".clarid/cli.json");
    constexpr std::string_view kKey = R"("token": ")";
    const auto from = written.find(kKey) + kKey.size();
    ASSERT_NE(from, std::string::npos + kKey.size()) << written;
    const std::string created = written.substr(from, written.find('"', from) - from);
    ASSERT_FALSE(created.empty());
    EXPECT_FALSE(leakedPiece(outcome.out, created)) << outcome.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, SecretsStaySecret, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return info.param.name; });

// A token that would add a header line is refused before anything is sent; the error
// names the header, never the value.
TEST(RefusedHeaderValue, NamesTheHeaderNotTheValue) {
  TestServer server;
  TempDir home;
  const std::string secret = "SecretPart9\r\nX-Injected: yes";
  Invocation invocation;
  invocation.args = {"push", "--url", server.Url(), "--token", secret, "hello"};
  invocation.env = BasicEnvironment(home.String(), kUser);
  invocation.env["DEBUG"] = "1";
  const Outcome outcome = RunProgram(invocation);

  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "Post \"" + server.Url() +
                             "/message\": invalid header field value for \"X-Clarid-Key\"\n");
  EXPECT_EQ((outcome.out + outcome.err).find("SecretPart9"), std::string::npos) << outcome.err;
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace clarid::e2e
