// `clarid` where nobody watches: bare environments (no USER, no HOME, a user id without an
// entry in the password database), input pipes that stay open, while-read loops, files
// planted by other users, values from the environment and retries.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "harness/process.hpp"
#include "harness/temp_dir.hpp"
#include "support/push_texts.hpp"
#include "support/test_server.hpp"

namespace clarid::e2e {
namespace {

using clarid::testsupport::Placeholders;
using clarid::testsupport::TestServer;

// A user id that the password database does not know, and another user's.
constexpr uid_t kHomelessUid = 12345;
constexpr uid_t kOtherUid = 1001;
const char* const kSetpriv = "/usr/bin/setpriv";

// Changing the user needs root.
bool CanRunAsAnotherUser() { return ::geteuid() == 0 && ::access(kSetpriv, X_OK) == 0; }

// The program's whole environment is PATH and what is added, as `env -i` gives it.
std::map<std::string, std::string> BareEnvironment(std::map<std::string, std::string> more = {}) {
  more["PATH"] = "/usr/bin:/bin";
  return more;
}

// The invocation run as `uid` (through setpriv) when given.
Invocation As(std::optional<uid_t> uid, Invocation invocation) {
  if (!uid) return invocation;
  const std::string id = std::to_string(*uid);
  std::vector<std::string> args{"--reuid=" + id, "--regid=" + id, "--clear-groups",
                                ProgramPath().string()};
  args.insert(args.end(), invocation.args.begin(), invocation.args.end());
  invocation.args = std::move(args);
  invocation.program = kSetpriv;
  return invocation;
}

struct BareCase {
  std::string name;
  std::map<std::string, std::string> env;  // PATH is always there
  bool homeless_user;                      // run as a user id without an entry
  std::vector<std::string> args;
  std::string out;
  int status;
};

void PrintTo(const BareCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::string> kPush{"push", "--url", "{url}", "--token", "{token}", "hi"};
const std::string kCreated = "message created\n";
const std::string kHomeless =
    "cannot find the home folder: HOME is not set and user 12345 has no entry in the "
    "password database";

class BareEnvironments : public ::testing::TestWithParam<BareCase> {};

TEST_P(BareEnvironments, NeedNeitherUserNorHome) {
  const BareCase& c = GetParam();
  if (c.homeless_user && !CanRunAsAnotherUser()) {
    GTEST_SKIP() << "needs root and setpriv to run as a user id without an entry";
  }
  TestServer server;
  TempDir work;
  ASSERT_EQ(::chmod(work.String().c_str(), 0755), 0);  // the other user may enter it
  const Placeholders fill{
      {{"{url}", server.Url()}, {"{token}", server.Token()}, {"{home}", work.String()}}};
  Invocation invocation{{}, {}, work.Path(), Stdin::Pipe("http://127.0.0.1:1\n")};
  for (const auto& arg : c.args) invocation.args.push_back(fill(arg));
  for (const auto& [name, value] : BareEnvironment(c.env)) invocation.env[name] = fill(value);
  const Outcome outcome =
      RunProgram(As(c.homeless_user ? std::optional(kHomelessUid) : std::nullopt, invocation));
  ASSERT_FALSE(outcome.timed_out);
  EXPECT_EQ(outcome.out, c.out);
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(server.Requests().size(), c.out == kCreated ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BareEnvironments,
    ::testing::Values(
        BareCase{"NoUser", {{"HOME", "{home}"}}, false, kPush, kCreated, 0},
        BareCase{"NoUserNoHome", {}, false, kPush, kCreated, 0},
        BareCase{"HomelessUserPushes", {}, true, kPush, kCreated, 0},
        BareCase{"HomelessUserAsksForTheConfig",
                 {},
                 true,
                 {"config"},
                 "cannot read config: " + kHomeless + "\n",
                 1},
        BareCase{"HomelessUserRunsInitAndIsAskedNothing", {}, true, {"init"}, kHomeless + "\n", 1},
        BareCase{"HomelessUserWithValuesFromTheEnvironment",
                 {{"CLARID_URL", "{url}"}, {"CLARID_TOKEN", "{token}"}},
                 true,
                 {"push", "hi"},
                 kCreated,
                 0}),
    [](const auto& info) { return info.param.name; });

// With words, an input pipe that stays open is not waited for (ssh, docker exec -i, CI).
TEST(Unattended, OpenInputPipeIsNotWaitedFor) {
  TestServer server;
  TempDir home;
  Invocation invocation{{"push", "--url", server.Url(), "--token", server.Token(), "words"},
                        BareEnvironment({{"HOME", home.String()}}),
                        home.Path(),
                        Stdin::OpenPipe("more input\n")};
  invocation.time_limit = std::chrono::milliseconds(5000);
  const Outcome outcome = RunProgram(invocation);
  ASSERT_FALSE(outcome.timed_out) << "push waited for its input pipe to close";
  EXPECT_EQ(outcome.out, kCreated);
  EXPECT_EQ(outcome.status, 0);
}

// A while-read loop keeps its lines: each push takes its words and leaves the input alone.
TEST(Unattended, WhileReadLoopPushesEveryLine) {
  TestServer server;
  TempDir home;
  const Invocation invocation{
      {"-c", "while read -r line; do \"$0\" push --url \"$1\" --token \"$2\" \"$line\"; done",
       ProgramPath().string(), server.Url(), server.Token()},
      BareEnvironment({{"HOME", home.String()}}),
      home.Path(),
      Stdin::File("one\ntwo\nthree\n"),
      std::chrono::milliseconds(20000),
      "/bin/sh"};
  const Outcome outcome = RunProgram(invocation);
  ASSERT_FALSE(outcome.timed_out);
  EXPECT_EQ(outcome.out, kCreated + kCreated + kCreated);
  std::vector<std::string> messages;
  for (const auto& request : server.Requests()) {
    messages.push_back(std::string(boost::json::parse(request.body).at("message").as_string()));
  }
  EXPECT_EQ(messages, (std::vector<std::string>{"one", "two", "three"}));
}

// A cli.json that someone else controls is refused with its reason, and the token given on
// the command line never reaches the address it names. A named pipe does not block.
struct PlantedCase {
  std::string name;
  bool other_owner;  // the file belongs to another user (needs root to plant)
  mode_t mode;       // 0: a named pipe
  std::vector<std::string> args;
  std::string out;
  int status;
  bool planted_server_reached;
};

void PrintTo(const PlantedCase& c, std::ostream* os) { *os << c.name; }

class PlantedFiles : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedFiles, AreRefusedWithTheirReason) {
  const PlantedCase& c = GetParam();
  if (c.other_owner && !CanRunAsAnotherUser()) {
    GTEST_SKIP() << "needs root and setpriv to plant a file of another user";
  }
  // The program runs as an unprivileged user when it can, since root reads any owner's file.
  const std::optional<uid_t> runner =
      CanRunAsAnotherUser() ? std::optional(kHomelessUid) : std::nullopt;
  TestServer planted;  // the address the planted file names
  TestServer mine;
  TempDir shared;
  ASSERT_EQ(::chmod(shared.String().c_str(), 01777), 0);  // as /tmp is
  const std::string file = shared.String() + "/cli.json";
  if (c.mode == 0) {
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
  } else {
    shared.Write("cli.json", R"({"token": "planted", "url": ")" + planted.Url() + "\"}");
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
  }
  if (runner || c.other_owner) {
    const uid_t owner = c.other_owner ? kOtherUid : *runner;
    ASSERT_EQ(::chown(file.c_str(), owner, owner), 0);
  }
  const Placeholders fill{{{"{url}", mine.Url()}, {"{token}", mine.Token()}}};
  Invocation invocation{
      {}, BareEnvironment({{"HOME", shared.String()}}), shared.Path(), Stdin::NullDevice()};
  for (const auto& arg : c.args) invocation.args.push_back(fill(arg));
  invocation.time_limit = std::chrono::milliseconds(5000);
  const Outcome outcome = RunProgram(As(runner, invocation));
  ASSERT_FALSE(outcome.timed_out);
  EXPECT_EQ(outcome.out, c.out);
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(planted.Requests().size(), c.planted_server_reached ? 1u : 0u);
}

const std::string kBelongs = "refusing ./cli.json: it belongs to user 1001";
const std::string kWritable = "refusing ./cli.json: it is writable by others";
const std::string kNotRegular = "./cli.json is not a regular file";

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedFiles,
    ::testing::Values(PlantedCase{"AnotherUsersFileGetsNoToken",
                                  true,
                                  0644,
                                  {"push", "--token", "{token}", "x"},
                                  "url is not configured, run 'clarid init' (" + kBelongs + ")\n",
                                  1,
                                  false},
                      PlantedCase{"AnotherUsersFileInConfig",
                                  true,
                                  0644,
                                  {"config"},
                                  "cannot read config: " + kBelongs + "\n",
                                  1,
                                  false},
                      PlantedCase{"AnotherUsersFileEndsInitBeforeItAsks",
                                  true,
                                  0644,
                                  {"init"},
                                  "Something went wrong:  " + kBelongs + "\n",
                                  1,
                                  false},
                      PlantedCase{"FileWritableByOthers",
                                  false,
                                  0666,
                                  {"push", "--token", "{token}", "x"},
                                  "url is not configured, run 'clarid init' (" + kWritable + ")\n",
                                  1,
                                  false},
                      PlantedCase{
                          "OwnFileIsUsed",
                          false,
                          0600,
                          {"push", "x"},
                          "[POST /message][401] "
                          "createMessageUnauthorized  &{Error:Unauthorized ErrorCode:401 "
                          "ErrorDescription:you need to provide a valid access token or user "
                          "credentials to access this api}\n",
                          1,
                          true},
                      PlantedCase{"NamedPipeWithBothOptions", false, 0, kPush, kCreated, 0, false},
                      PlantedCase{"NamedPipeInConfig",
                                  false,
                                  0,
                                  {"config"},
                                  "cannot read config: " + kNotRegular + "\n",
                                  1,
                                  false}),
    [](const auto& info) { return info.param.name; });

// The option, then the environment, then the file; config shows where each value is from.
TEST(Unattended, EnvironmentTakesThePlaceOfTheFile) {
  TestServer server;
  TempDir home;
  home.Write(".clarid/cli.json", R"({"token": "FileTokenValue1", "url": "http://127.0.0.1:1"})");
  const auto env = BareEnvironment(
      {{"HOME", home.String()}, {"CLARID_URL", server.Url()}, {"CLARID_TOKEN", server.Token()}});
  const Outcome pushed = RunProgram({{"push", "hi"}, env, home.Path()});
  EXPECT_EQ(pushed.out, kCreated);
  const Outcome shown = RunProgram({{"config"}, env, home.Path()});
  EXPECT_EQ(shown.out, "Used Config: " + home.String() + "/.clarid/cli.json\nURL: " + server.Url() +
                           " (from CLARID_URL)\nToken: " + server.Token().substr(0, 3) +
                           std::string(server.Token().size() - 3, '*') + " (from CLARID_TOKEN)\n");
  const Outcome overridden =
      RunProgram({{"push", "--token", "OptionTokenVal1", "hi"}, env, home.Path()});
  EXPECT_EQ(overridden.status, 1) << "the option's token, unknown to the server, was sent";
  const auto received = server.Requests();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].Header("X-Clarid-Key"), server.Token());
  EXPECT_EQ(received[1].Header("X-Clarid-Key"), "OptionTokenVal1");
}

// --retry through the real program: a Retry-After of 0 seconds makes the wait nothing.
TEST(Unattended, RetryAfterAFailingGateway) {
  TestServer server({"--fail-first", "1", "--retry-after", "0"});
  TempDir home;
  const Outcome outcome =
      RunProgram({{"push", "--retry", "2", "--url", server.Url(), "--token", server.Token(), "hi"},
                  BareEnvironment({{"HOME", home.String()}}),
                  home.Path()});
  EXPECT_EQ(outcome.out,
            "retrying in 0s: unknown error (status 503): Service Unavailable: "
            R"({"error":"Service Unavailable","errorCode":503,"errorDescription":"failing the )"
            "first requests\"}\nmessage created\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(server.Requests().size(), 2u);
}

}  // namespace
}  // namespace clarid::e2e
