// `clarid user ...` and `clarid server version` in process over a fake server; a new
// password is asked twice or read from standard input, and shows in no output.
#include <gtest/gtest.h>

#include "api_command_world.hpp"

namespace clarid::testsupport {
namespace {

// Serves both as the server's answer and as the expected --json output, so the two agree by
// construction: with --json the object has to come out as it came in.
const std::string kAlice = R"({"id":2,"name":"alice","admin":false})";
// The client token is set to empty, which counts as not set, so the command turns to the user name
// and the password. The rows using this expect "basic admin:pw"; without it the rows expect the
// client token of the test world, or no credential for the server's version.
const std::map<std::string, std::string> kAsAdmin{
    {"CLARID_CLIENT_TOKEN", ""}, {"CLARID_USER", "admin"}, {"CLARID_PASSWORD", "pw"}};

TEST(UserCommandTest, EachCommandLine) {
  // Each row gives the setup, then the requests in order, the credential, the body sent, standard
  // output, standard error and the exit status; a successful row can leave out the last two. From
  // "n3w-s3cr3t\r\nnext line\n" only the first line is taken, without its \r. An update first
  // fetches the user, so changing the right alone sends back the stored name "alice" and no
  // password, and a 404 on that fetch means no POST follows. A right such as "maybe" is turned
  // down before any request.
  const CommandCase cases[] = {
      {"list",
       {.words = {"user", "list"},
        .stubs = {{"GET", "/user", 200,
                   R"([{"id":1,"name":"admin","admin":true},)" + kAlice + "]"}},
        .env = kAsAdmin},
       {"GET /user"},
       "basic admin:pw",
       "",
       "ID  NAME   ADMIN\n"
       "1   admin  yes\n"
       "2   alice  no\n"},
      {"list by one who is no administrator",
       {.words = {"user", "list"},
        .stubs = {{"GET", "/user", 403,
                   ErrorBody(403, "Forbidden", "you are not allowed to access this api")}}},
       {"GET /user"},
       "token " + kClientToken,
       "",
       "",
       "clarid user list: 403 Forbidden: you are not allowed to access this api\n",
       1},
      {"me --json",
       {.words = {"user", "me", "--json"}, .stubs = {{"GET", "/current/user", 200, kAlice}}},
       {"GET /current/user"},
       "token " + kClientToken,
       "",
       kAlice + "\n"},
      {"create with the password from standard input",
       {.words = {"user", "create", "alice", "--password-stdin"},
        .stubs = {{"POST", "/user", 200, kAlice}},
        .env = kAsAdmin,
        .input = "n3w-s3cr3t\r\nnext line\n"},
       {"POST /user"},
       "basic admin:pw",
       R"({"id":0,"name":"alice","admin":false,"pass":"n3w-s3cr3t"})",
       "ID  NAME   ADMIN\n"
       "2   alice  no\n"},
      {"create of an administrator, the password asked twice",
       {.words = {"user", "create", "root2", "--admin"},
        .stubs = {{"POST", "/user", 200, R"({"id":3,"name":"root2","admin":true})"}},
        .stdin_kind = InputKind::kTerminal,
        .secret = "n3w-s3cr3t"},
       {"POST /user"},
       "token " + kClientToken,
       R"({"id":0,"name":"root2","admin":true,"pass":"n3w-s3cr3t"})",
       "ID  NAME   ADMIN\n"
       "3   root2  yes\n",
       "New password: \nNew password again: \n"},
      {"create without a terminal or --password-stdin",
       {.words = {"user", "create", "alice"}},
       {},
       "token " + kClientToken,
       "",
       "",
       "clarid user create alice: a new password is asked on a terminal; give --password-stdin "
       "to read it from standard input\n",
       1},
      {"create with an empty password on standard input",
       {.words = {"user", "create", "alice", "--password-stdin"}, .input = "\n"},
       {},
       "token " + kClientToken,
       "",
       "",
       "clarid user create alice: the new password on standard input is empty\n",
       1},
      {"update of the right alone keeps the name and sends no password",
       {.words = {"user", "update", "2", "--admin", "true"},
        .stubs = {{"GET", "/user/2", 200, kAlice},
                  {"POST", "/user/2", 200, R"({"id":2,"name":"alice","admin":true})"}}},
       {"GET /user/2", "POST /user/2"},
       "token " + kClientToken,
       R"({"id":2,"name":"alice","admin":true})",
       "ID  NAME   ADMIN\n"
       "2   alice  yes\n"},
      {"update with a right that is no truth",
       {.words = {"user", "update", "2", "--admin", "maybe"}},
       {},
       "token " + kClientToken,
       "",
       "",
       "clarid user update 2: --admin takes true or false, not 'maybe'\n",
       1},
      {"update of a missing user",
       {.words = {"user", "update", "9", "--name", "x"},
        .stubs = {{"GET", "/user/9", 404, ErrorBody(404, "Not Found", "user does not exist")}}},
       {"GET /user/9"},
       "token " + kClientToken,
       "",
       "",
       "clarid user update 9: 404 Not Found: user does not exist\n",
       1},
      {"delete",
       {.words = {"user", "delete", "2"}, .stubs = {{"DELETE", "/user/2", 200, ""}}},
       {"DELETE /user/2"},
       "token " + kClientToken,
       "",
       "deleted user 2\n"},
      {"password",
       {.words = {"user", "password", "--password-stdin"},
        .stubs = {{"POST", "/current/user/password", 200, ""}},
        .input = "n3w-s3cr3t\n"},
       {"POST /current/user/password"},
       "token " + kClientToken,
       R"({"pass":"n3w-s3cr3t"})",
       "password changed\n"},
      {"password: nothing typed",
       {.words = {"user", "password"}, .stdin_kind = InputKind::kTerminal, .secret = std::nullopt},
       {},
       "token " + kClientToken,
       "",
       "",
       "New password: \nclarid user password: no new password given\n",
       1},
      {"server version needs no credential",
       {.words = {"server", "version"},
        .stubs = {{"GET", "/version", 200,
                   R"({"version":"2.1.0","commit":"abc","buildDate":"d"})"}},
        .env = {{"CLARID_CLIENT_TOKEN", ""}}},
       {"GET /version"},
       "none",
       "",
       "Version:   2.1.0\nCommit:    abc\nBuildDate: d\n"},
      {"server version --json",
       {.words = {"server", "version", "--json"},
        .stubs = {{"GET", "/version", 200,
                   R"({"version":"2.1.0","commit":"abc","buildDate":"d"})"}}},
       {"GET /version"},
       "none",
       "",
       R"({"version":"2.1.0","commit":"abc","buildDate":"d"})"
       "\n"},
  };
  // The rows share no state: each carries its own stubs, variables and input in its setup, so a
  // row can be added or moved without touching the others.
  for (const CommandCase& c : cases) {
    // Compares the run with the whole row. The setup is then run a second time, because the two
    // searches below need the output itself in hand.
    ExpectCase(c);
    // The new password is in no output of any case.
    const ApiRun run = RunApi(c.setup);
    // The searched text is the part that the new passwords in the table have in common. A row with
    // another password has to contain it too, or this search would prove nothing for that row. The
    // administrator's own password "pw" is not what is looked for.
    EXPECT_EQ(run.out.find("s3cr3t"), std::string::npos) << c.name;
    // Standard error is searched as well, since the prompts and the complaints about a password
    // are written there.
    EXPECT_EQ(run.err.find("s3cr3t"), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace clarid::testsupport
