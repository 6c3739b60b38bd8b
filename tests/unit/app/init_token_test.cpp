// The token step and the whole wizard in process, over an HTTP client whose answers the
// test scripts per request line, so the refusals, loops and requests can be checked.
#include <gtest/gtest.h>

#include <unistd.h>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include <clarid/restclient/clarid/factory.hpp>
#include "command/initialize/token.hpp"
#include "command/initialize/wizard.hpp"
#include "init_fake_io.hpp"

namespace clarid::command {
namespace {

using testing::FakeIo;

struct Scripted {
  int status;
  std::string body;
};

class ScriptedResponse : public http::Response {
 public:
  explicit ScriptedResponse(Scripted answer)
      : status_(answer.status), body_(std::move(answer.body)) {}
  int StatusCode() const override { return status_; }
  std::string StatusText() const override { return std::to_string(status_); }
  const std::vector<http::Header>& Headers() const override { return headers_; }
  ByteSource& Body() override { return body_; }

 private:
  int status_;
  std::vector<http::Header> headers_{{"Content-Type", "application/json"}};
  StringSource body_;
};

// Answers "METHOD /path" from a queue per request line (the last answer repeats) and
// records what was sent.
class ScriptedHttpClient : public http::HttpClient {
 public:
  explicit ScriptedHttpClient(std::map<std::string, std::deque<Scripted>> answers)
      : answers_(std::move(answers)) {}

  Result<std::unique_ptr<http::Response>> Do(http::Request request) override {
    std::lock_guard lock(mutex_);
    const std::string line = request.method + " " + request.url.target;
    sent.push_back({line, request.body.value_or("")});
    auto found = answers_.find(line);
    if (found == answers_.end() || found->second.empty()) return Fail("no answer for " + line);
    Scripted answer = found->second.front();
    if (found->second.size() > 1) found->second.pop_front();
    return std::make_unique<ScriptedResponse>(std::move(answer));
  }

  struct Sent {
    std::string line;
    std::string body;
  };
  std::vector<Sent> sent;

 private:
  std::mutex mutex_;
  std::map<std::string, std::deque<Scripted>> answers_;
};

const Scripted kUnauthorized{401, R"({"error":"Unauthorized","errorCode":401})"};
const Scripted kUser{200, R"({"id":1,"name":"admin","admin":true})"};

std::shared_ptr<client::ClaridREST> rootOver(std::shared_ptr<ScriptedHttpClient> http) {
  auto url = ParseURLReference("http://push.test");
  return NewClient(*url, std::move(http));
}

TEST(InputRawTokenTest, OnlyFifteenBytesAreTriedAndARefusedTokenIsAskedAgain) {
  auto http = std::make_shared<ScriptedHttpClient>(std::map<std::string, std::deque<Scripted>>{
      {"POST /message", {kUnauthorized, {200, R"({"id":7})"}}}});
  // 14 and 16 bytes, then 15 that the server refuses, then 15 it accepts. An "é" is two
  // bytes, so 14 letters and it make 16 bytes.
  FakeIo f("AAAAAAAAAAAAAA\nAAAAAAAAAAAAAA\xC3\xA9\nBBBBBBBBBBBBBBB\nCCCCCCCCCCCCCCC\n");
  LineReader lines(f.in);
  EXPECT_EQ(inputRawToken(f.io, lines, *rootOver(http)), "CCCCCCCCCCCCCCC");
  const std::string refused_length =
      "Application Token: A application token must have a length of 15 characters\n\n";
  EXPECT_EQ(f.out.str(), refused_length + refused_length +
                             "Application Token: \rValidating -> Failed\n"
                             "Error: [POST /message][401] createMessageUnauthorized  "
                             "&{Error:Unauthorized ErrorCode:401 ErrorDescription:}\n\n"
                             "Application Token: \rValidating -> Success!\n");
  ASSERT_EQ(http->sent.size(), 2u);
  EXPECT_NE(http->sent[1].body.find(R"("title":"Test message")"), std::string::npos);
}

TEST(InputTokenTest, OnlyExactlyOneOrTwoLeaveTheMenu) {
  auto http = std::make_shared<ScriptedHttpClient>(
      std::map<std::string, std::deque<Scripted>>{{"POST /message", {{200, "{}"}}}});
  FakeIo f("01\n1.\n3\n\n1\nDDDDDDDDDDDDDDD\n");
  LineReader lines(f.in);
  EXPECT_EQ(inputToken(f.io, lines, *rootOver(http)), "DDDDDDDDDDDDDDD");
  const std::string menu =
      "Configure an application token\n1. Enter an application-token\n"
      "2. Create an application token (with user/pass)\nEnter 1 or 2: \n";
  EXPECT_EQ(f.out.str(),
            menu + menu + menu + menu + menu + "Application Token: \rValidating -> Success!\n");
}

TEST(InputCredentialsTest, CreatedTokenIsTakenWhateverItsLength) {
  auto http = std::make_shared<ScriptedHttpClient>(std::map<std::string, std::deque<Scripted>>{
      {"GET /current/user", {kUnauthorized, kUser}},
      {"POST /application", {kUnauthorized, {200, R"({"id":3,"token":"tiny"})"}}}});
  FakeIo f("admin\nbad\nadmin\nadmin\n\nFirst\n\nSecond\nkept as typed \n");
  LineReader lines(f.in);
  EXPECT_EQ(inputCredentialsAndCreateToken(f.io, lines, *rootOver(http)), "tiny");
  const std::string credentials =
      "Enter Credentials (only used for creating the token not saved afterwards)\n"
      "Username: Password: ";
  EXPECT_EQ(f.out.str(), credentials + "\rAuthenticating -> Failed\n" +
                             "Error: [GET /current/user][401] currentUserUnauthorized  "
                             "&{Error:Unauthorized ErrorCode:401 ErrorDescription:}\n" +
                             credentials + "\rAuthenticating -> Success!\n\n" +
                             "Application name: Error Name may not be empty\n\n"
                             "Application name: Application description (can be empty): "
                             "\rCreating -> Failed\n"
                             "Error: [POST /application][401] createAppUnauthorized  "
                             "&{Error:Unauthorized ErrorCode:401 ErrorDescription:}\n"
                             "Application name: Application description (can be empty): "
                             "\rCreating -> Success!\n");
  // Piped, the password came through the visible prompt, never the terminal's.
  EXPECT_EQ(f.term.secret_reads, 2);
  ASSERT_EQ(http->sent.size(), 4u);
  EXPECT_NE(http->sent[2].body.find(R"("name":"First")"), std::string::npos);
  EXPECT_NE(http->sent[3].body.find(R"("description":"kept as typed")"), std::string::npos)
      << http->sent[3].body;
}

TEST(ReadPasswordTest, SecretFromTheTerminalIsUntrimmedAndFollowedByAnEmptyLine) {
  FakeIo f("next answer\n");
  f.term.secret = "  pass word ";
  LineReader lines(f.in);
  EXPECT_EQ(readPassword(f.io, lines), "  pass word ");
  EXPECT_EQ(f.out.str(), "\n");
  EXPECT_EQ(inputString(f.io, lines, ""), "next answer") << "the line reader was not consumed";
}

TEST(ReadPasswordTest, WithoutATerminalTheAnswerIsAVisibleTrimmedLine) {
  FakeIo f("  pass word \n");
  LineReader lines(f.in);
  EXPECT_EQ(readPassword(f.io, lines), "pass word");
  EXPECT_EQ(f.out.str(), "");
}

// The whole wizard with a home folder of its own: an existing file there is replaced.
TEST(InitWizardTest, WritesTheParsedAddressAndTheTokenIntoTheFileInForce) {
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("clarid-init-unit-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home / ".clarid");
  std::ofstream(home / ".clarid" / "cli.json") << "{}";
  auto http = std::make_shared<ScriptedHttpClient>(std::map<std::string, std::deque<Scripted>>{
      {"GET /a%20b/version", {{200, R"({"version":" 2.0.1 ","buildDate":"today"})"}}},
      {"POST /a%20b/message", {{200, "{}"}}}});
  FakeIo f("HTTPS://Push.Test:8443/a%20b/\n1\nEEEEEEEEEEEEEEE\n");
  f.env["HOME"] = home.string();
  if (std::filesystem::exists("./cli.json") || std::filesystem::exists("/etc/clarid/cli.json")) {
    std::filesystem::remove_all(home);
    GTEST_SKIP() << "a configuration file outside the test's home folder is in force";
  }
  try {
    runInitWizard(f.io, [&] { return http; });
  } catch (const testing::ExitCalled& exit) {
    ADD_FAILURE() << "ended with status " << exit.status << ": " << f.out.str();
  }
  std::ifstream written(home / ".clarid" / "cli.json");
  const std::string content{std::istreambuf_iterator<char>(written), {}};
  std::filesystem::remove_all(home);
  EXPECT_EQ(
      content,
      "{\n  \"token\": \"EEEEEEEEEEEEEEE\",\n  \"url\": \"https://Push.Test:8443/a%20b/\"\n}");
  // The version texts come as the server sent them.
  EXPECT_NE(f.out.str().find("\nClarid v 2.0.1 @today\n"), std::string::npos) << f.out.str();
  EXPECT_TRUE(
      f.out.str().ends_with("\n\nWritten config to: " + home.string() + "/.clarid/cli.json\n"));
  EXPECT_EQ(f.out.str().find("Where to put"), std::string::npos);
}

}  // namespace
}  // namespace clarid::command
