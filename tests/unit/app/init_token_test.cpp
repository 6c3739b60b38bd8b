// The token step and the whole wizard in process, over an HTTP client whose answers the
// test scripts per request line, so the refusals, loops and requests can be checked.
#include <gmock/gmock.h>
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
#include "support/fake_http_client.hpp"
#include "utils_fakes.hpp"

namespace clarid::command {
namespace {

using ::testing::IsEmpty;
using testsupport::FakeHttpClient;
using testsupport::FakeWorld;
using testsupport::kTesterEnvironment;

// One answer of the server: the HTTP status and the JSON text that goes with it.
struct Scripted {
  int status;
  std::string body;
};

// Answers "METHOD /path" from a queue per request line, each answer once and the last
// again and again.
std::shared_ptr<FakeHttpClient> scriptedClient(
    const std::map<std::string, std::deque<Scripted>>& answers) {
  auto http = std::make_shared<FakeHttpClient>();
  for (const auto& [line, queue] : answers) {
    // The key is split at its first blank: "POST /message" gives the method POST and the path
    // /message.
    const auto space = line.find(' ');
    for (std::size_t i = 0; i < queue.size(); ++i) {
      // The last answer stays registered for good. With a queue of 401 and 200 the first request
      // is refused and the later ones succeed; a queue of one answers alike each time.
      http->Register(
          line.substr(0, space), line.substr(space + 1),
          testsupport::Answer(queue[i].status, queue[i].body),
          i + 1 < queue.size() ? FakeHttpClient::Times::Once : FakeHttpClient::Times::Always);
    }
  }
  return http;
}

// The body of the n-th request sent.
std::string sentBody(const FakeHttpClient& http, std::size_t n) {
  return testsupport::BodyText(http.Requests().at(n)).value_or("");
}

// The two members of this body reappear in the printed error as Error:Unauthorized and
// ErrorCode:401.
const Scripted kUnauthorized{401, R"({"error":"Unauthorized","errorCode":401})"};
const Scripted kUser{200, R"({"id":1,"name":"admin","admin":true})"};

std::shared_ptr<client::ClaridREST> rootOver(std::shared_ptr<FakeHttpClient> http) {
  // The address has no path of its own, so requests arrive under the plain paths used as keys,
  // such as /message.
  auto url = ParseURLReference("http://push.test");
  return NewClient(*url, std::move(http));
}

TEST(InputRawTokenTest, OnlyFifteenBytesAreTriedAndARefusedTokenIsAskedAgain) {
  // The only request expected is the test message that tries out a token; the first is refused and
  // the second accepted.
  auto http = scriptedClient({{"POST /message", {kUnauthorized, {200, R"({"id":7})"}}}});
  // 14 and 16 bytes, then 15 that the server refuses, then 15 it accepts. An "é" is two
  // bytes, so 14 letters and it make 16 bytes.
  FakeWorld f(kTesterEnvironment,
              "AAAAAAAAAAAAAA\nAAAAAAAAAAAAAA\xC3\xA9\nBBBBBBBBBBBBBBB\nCCCCCCCCCCCCCCC\n");
  LineReader lines(f.in);
  EXPECT_EQ(inputRawToken(f.io, lines, *rootOver(http)), "CCCCCCCCCCCCCCC");
  // The length is checked before anything is sent, so the word Validating does not appear in this
  // text.
  const std::string refused_length =
      "Application Token: A application token must have a length of 15 characters\n\n";
  EXPECT_EQ(f.out.str(), refused_length + refused_length +
                             "Application Token: \rValidating -> Failed\n"
                             "Error: [POST /message][401] createMessageUnauthorized  "
                             "&{Error:Unauthorized ErrorCode:401 ErrorDescription:}\n\n"
                             "Application Token: \rValidating -> Success!\n");
  // Four tokens were typed, but only the two of 15 bytes reached the server.
  ASSERT_EQ(http->Requests().size(), 2u);
  EXPECT_NE(sentBody(*http, 1).find(R"("title":"Test message")"), std::string::npos);
  EXPECT_THAT(http->Verify(), IsEmpty());
}

// The menu compares the answer as text and not as a number, unlike the menu of locations, where 03
// is accepted for 3.
TEST(InputTokenTest, OnlyExactlyOneOrTwoLeaveTheMenu) {
  auto http = scriptedClient({{"POST /message", {{200, "{}"}}}});
  // 01, 1., 3 and the empty line are turned down and 1 is taken, which makes five menus. The last
  // line then answers the token prompt.
  FakeWorld f(kTesterEnvironment, "01\n1.\n3\n\n1\nDDDDDDDDDDDDDDD\n");
  LineReader lines(f.in);
  EXPECT_EQ(inputToken(f.io, lines, *rootOver(http)), "DDDDDDDDDDDDDDD");
  const std::string menu =
      "Configure an application token\n1. Enter an application-token\n"
      "2. Create an application token (with user/pass)\nEnter 1 or 2: \n";
  EXPECT_EQ(f.out.str(),
            menu + menu + menu + menu + menu + "Application Token: \rValidating -> Success!\n");
  EXPECT_THAT(http->Verify(), IsEmpty());
}

TEST(InputCredentialsTest, CreatedTokenIsTakenWhateverItsLength) {
  // Both steps fail once and then succeed. A failed login asks for the credentials again, whereas
  // a failed creation goes back only to the application name and keeps the login.
  auto http =
      scriptedClient({{"GET /current/user", {kUnauthorized, kUser}},
                      {"POST /application", {kUnauthorized, {200, R"({"id":3,"token":"tiny"})"}}}});
  // In order: admin with bad is refused and admin with admin accepted; the empty line is an empty
  // name, turned down without a request; First with an empty description is refused by the server;
  // Second with its description succeeds, the description losing its trailing blank.
  FakeWorld f(kTesterEnvironment, "admin\nbad\nadmin\nadmin\n\nFirst\n\nSecond\nkept as typed \n");
  LineReader lines(f.in);
  // The 15-byte rule holds for typed tokens only. This one has four bytes and comes from the
  // server's answer.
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
  // Two logins and two creations; the empty name sent nothing. Indexes 2 and 3 below are therefore
  // the two creations.
  ASSERT_EQ(http->Requests().size(), 4u);
  EXPECT_NE(sentBody(*http, 2).find(R"("name":"First")"), std::string::npos);
  EXPECT_NE(sentBody(*http, 3).find(R"("description":"kept as typed")"), std::string::npos)
      << sentBody(*http, 3);
  EXPECT_THAT(http->Verify(), IsEmpty());
}

TEST(ReadPasswordTest, SecretFromTheTerminalIsUntrimmedAndFollowedByAnEmptyLine) {
  FakeWorld f(kTesterEnvironment, "next answer\n");
  // With a secret set, the fake terminal supplies the password, and the piped line must be left
  // for the next prompt.
  f.term.secret = "  pass word ";
  LineReader lines(f.in);
  EXPECT_EQ(readPassword(f.io, lines), "  pass word ");
  // The line feed that ends the typing is not echoed with a hidden password, so one is printed to
  // put the next text on its own line.
  EXPECT_EQ(f.out.str(), "\n");
  EXPECT_EQ(inputString(f.io, lines, ""), "next answer") << "the line reader was not consumed";
}

// The fake terminal has no secret here, so the password is read as an ordinary answer, and blanks
// at its ends are lost.
TEST(ReadPasswordTest, WithoutATerminalTheAnswerIsAVisibleTrimmedLine) {
  FakeWorld f(kTesterEnvironment, "  pass word \n");
  LineReader lines(f.in);
  EXPECT_EQ(readPassword(f.io, lines), "pass word");
  EXPECT_EQ(f.out.str(), "");
}

// The whole wizard with a home folder of its own: an existing file there is replaced.
TEST(InitWizardTest, WritesTheParsedAddressAndTheTokenIntoTheFileInForce) {
  // The process id keeps runs at the same time out of each other's folder.
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("clarid-init-unit-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home / ".clarid");
  // The file must exist beforehand: the wizard then replaces it without asking for a location.
  std::ofstream(home / ".clarid" / "cli.json") << "{}";
  // The keys hold the path still encoded and with a single slash, so a%20b must not be decoded and
  // the trailing slash of the typed address must not be doubled.
  auto http = scriptedClient(
      {{"GET /a%20b/version", {{200, R"({"version":" 2.0.1 ","buildDate":"today"})"}}},
       {"POST /a%20b/message", {{200, "{}"}}}});
  // The three lines answer the prompts for the address, the token menu and the token. The scheme
  // is stored in lower case, while the host keeps its capitals and the path its trailing slash.
  FakeWorld f(kTesterEnvironment, "HTTPS://Push.Test:8443/a%20b/\n1\nEEEEEEEEEEEEEEE\n");
  f.env["HOME"] = home.string();
  // The wizard looks at real paths outside the temporary home. A ./cli.json comes before the home
  // file in the search and would be the one overwritten.
  if (std::filesystem::exists("./cli.json") || std::filesystem::exists("/etc/clarid/cli.json")) {
    // Removed by hand, as skipping returns from the test at once.
    std::filesystem::remove_all(home);
    GTEST_SKIP() << "a configuration file outside the test's home folder is in force";
  }
  // The fake exit throws, so a wizard that gives up is reported with its output, and the clean-up
  // below still runs.
  try {
    runInitWizard(f.io, [&] { return http; });
  } catch (const testsupport::ExitStatus& exit) {
    ADD_FAILURE() << "ended with status " << exit.status << ": " << f.out.str();
  }
  std::ifstream written(home / ".clarid" / "cli.json");
  const std::string content{std::istreambuf_iterator<char>(written), {}};
  // The content is already in memory, so the folder can go before the checks.
  std::filesystem::remove_all(home);
  EXPECT_EQ(
      content,
      "{\n  \"token\": \"EEEEEEEEEEEEEEE\",\n  \"url\": \"https://Push.Test:8443/a%20b/\"\n}");
  // The version texts come as the server sent them.
  EXPECT_NE(f.out.str().find("\nClarid v 2.0.1 @today\n"), std::string::npos) << f.out.str();
  EXPECT_TRUE(
      f.out.str().ends_with("\n\nWritten config to: " + home.string() + "/.clarid/cli.json\n"));
  // The menu of locations must not appear when a file is already in force.
  EXPECT_EQ(f.out.str().find("Where to put"), std::string::npos);
  EXPECT_THAT(http->Verify(), IsEmpty());
}

}  // namespace
}  // namespace clarid::command
