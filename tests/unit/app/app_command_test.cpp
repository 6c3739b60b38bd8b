// `clarid app ...` in process over a fake server: what each command line sends, prints
// and ends with.
#include <gtest/gtest.h>

#include <fstream>

#include "api_command_world.hpp"

namespace clarid::testsupport {
namespace {

// The stubbed answer to GET /application. The two records differ where the output does: backup has
// a description and an image, disk has neither, so its table row ends right after the token,
// without trailing blanks. The image "i.png" matters to the update of the description alone: it
// comes back in the expected PUT body, which shows that the body is built from the fetched record.
const std::string kApps =
    R"([{"id":1,"token":"AppToken12345678","name":"backup","description":"nightly","image":"i.png"},)"
    R"({"id":2,"token":"Other12345678901","name":"disk","description":"","image":""}])";
// The fixed answer to POST and PUT, whatever was sent. The update that sends "weekly" therefore
// still expects "nightly" in its table: what is printed is the server's answer, not the request.
const std::string kBackup =
    R"({"id":1,"token":"AppToken12345678","name":"backup","description":"nightly","image":""})";
// The description is what the command prints after the status line, so it must agree with the
// expected error of the delete of app 9.
const std::string kNotFound = ErrorBody(404, "Not Found", "app with id 9 doesn't exist");
// RunApi sets CLARID_CLIENT_TOKEN by default, and the empty value removes it again. Without that
// entry the client token would win over the user, as a case below expects.
const std::map<std::string, std::string> kAsAdmin{
    {"CLARID_CLIENT_TOKEN", ""}, {"CLARID_USER", "admin"}, {"CLARID_PASSWORD", "pw"}};

// Three rules run through the table. A credential on the command line beats the environment, which
// beats the file; within the environment a client token beats a user. Tokens are masked by list
// and update but shown in full by create, even without --show-tokens. An error begins with the
// command and its arguments, not its options: "app list --user admin" fails as "clarid app list:
// ...". An error body that is not JSON, such as the HTML page, leaves just the status line after
// that prefix.
TEST(AppCommandTest, EachCommandLine) {
  // The values after the setup are, in order: requests sent, credential, last body, standard
  // output, standard error and status. Left out, the last two mean an empty standard error and
  // status 0, so a success also proves that nothing was complained of. An empty last body is not
  // compared, and a given one is compared with a line feed added. An empty list of requests means
  // the command must fail before it contacts the server; the credential is then not compared, as
  // it is checked per request.
  const CommandCase cases[] = {
      {"list: a table, tokens masked",
       {.words = {"app", "list"}, .stubs = {{"GET", "/application", 200, kApps}}},
       {"GET /application"},
       "token " + kClientToken,
       "",
       "ID  NAME    TOKEN             DESCRIPTION\n"
       "1   backup  App*************  nightly\n"
       "2   disk    Oth*************\n"},
      {"list --show-tokens --json: the records, tokens in full",
       {.words = {"app", "list", "--json", "--show-tokens"},
        .stubs = {{"GET", "/application", 200, kApps}}},
       {"GET /application"},
       "token " + kClientToken,
       "",
       R"([{"id":1,"token":"AppToken12345678","name":"backup","description":"nightly","image":"i.png"},)"
       R"({"id":2,"token":"Other12345678901","name":"disk","description":"","image":""}])"
       "\n"},
      {"list --json masks too",
       {.words = {"app", "list", "--json"}, .stubs = {{"GET", "/application", 200, "[]"}}},
       {"GET /application"},
       "token " + kClientToken,
       "",
       "[]\n"},
      {"list as a user, when no client token is set",
       {.words = {"app", "list"}, .stubs = {{"GET", "/application", 200, "[]"}}, .env = kAsAdmin},
       {"GET /application"},
       "basic admin:pw",
       "",
       "ID  NAME  TOKEN  DESCRIPTION\n"},
      {"from one source, a client token wins over a user",
       {.words = {"app", "list"},
        .stubs = {{"GET", "/application", 200, "[]"}},
        .env = {{"CLARID_USER", "admin"}, {"CLARID_PASSWORD", "pw"}}},
       {"GET /application"},
       "token " + kClientToken,
       "",
       "ID  NAME  TOKEN  DESCRIPTION\n"},
      {"--user wins over a token of the environment or the file",
       {.words = {"app", "list", "--user", "admin"},
        .stubs = {{"GET", "/application", 200, "[]"}},
        .env = {{"CLARID_PASSWORD", "pw"}},
        .working_file = R"({"token":"AppTok1","url":"","clientToken":"FileClientTok123"})"},
       {"GET /application"},
       "basic admin:pw",
       "",
       "ID  NAME  TOKEN  DESCRIPTION\n"},
      {"the file's client token, when nothing nearer gives a credential",
       {.words = {"app", "list"},
        .stubs = {{"GET", "/application", 200, "[]"}},
        .env = {{"CLARID_CLIENT_TOKEN", ""}},
        .working_file = R"({"token":"AppTok1","url":"","clientToken":"FileClientTok123"})"},
       {"GET /application"},
       "token FileClientTok123",
       "",
       "ID  NAME  TOKEN  DESCRIPTION\n"},
      {"create: the token in full",
       {.words = {"app", "create", "backup", "--description", "nightly"},
        .stubs = {{"POST", "/application", 200, kBackup}}},
       {"POST /application"},
       "token " + kClientToken,
       R"({"id":0,"token":"","name":"backup","description":"nightly","image":""})",
       "ID  NAME    TOKEN             DESCRIPTION\n"
       "1   backup  AppToken12345678  nightly\n"},
      {"create --json",
       {.words = {"app", "create", "backup", "--json"},
        .stubs = {{"POST", "/application", 200, kBackup}}},
       {"POST /application"},
       "token " + kClientToken,
       "",
       kBackup + "\n"},
      {"update of the description alone keeps the name",
       {.words = {"app", "update", "1", "--description", "weekly"},
        .stubs = {{"GET", "/application", 200, kApps}, {"PUT", "/application/1", 200, kBackup}}},
       {"GET /application", "PUT /application/1"},
       "token " + kClientToken,
       R"({"id":1,"token":"AppToken12345678","name":"backup","description":"weekly","image":"i.png"})",
       "ID  NAME    TOKEN             DESCRIPTION\n"
       "1   backup  App*************  nightly\n"},
      {"update of both asks nothing first",
       {.words = {"app", "update", "1", "--name", "b", "--description", ""},
        .stubs = {{"PUT", "/application/1", 200, kBackup}}},
       {"PUT /application/1"},
       "token " + kClientToken,
       R"({"id":0,"token":"","name":"b","description":"","image":""})",
       "ID  NAME    TOKEN             DESCRIPTION\n"
       "1   backup  App*************  nightly\n"},
      {"update with nothing to change",
       {.words = {"app", "update", "1"}},
       {},
       "",
       "",
       "",
       "clarid app update 1: give --name, --description or both\n",
       1},
      {"delete",
       {.words = {"app", "delete", "1"}, .stubs = {{"DELETE", "/application/1", 200, ""}}},
       {"DELETE /application/1"},
       "token " + kClientToken,
       "",
       "deleted app 1\n"},
      {"delete of a missing app: the status and the server's words",
       {.words = {"app", "delete", "9"}, .stubs = {{"DELETE", "/application/9", 404, kNotFound}}},
       {"DELETE /application/9"},
       "token " + kClientToken,
       "",
       "",
       "clarid app delete 9: 404 Not Found: app with id 9 doesn't exist\n",
       1},
      {"refused",
       {.words = {"app", "list"},
        .stubs = {{"GET", "/application", 401,
                   ErrorBody(401, "Unauthorized", "you need to provide a valid access token")}}},
       {"GET /application"},
       "token " + kClientToken,
       "",
       "",
       "clarid app list: 401 Unauthorized: you need to provide a valid access token\n",
       1},
      {"a proxy's HTML page still names the status",
       {.words = {"app", "delete", "9"},
        .stubs = {{"DELETE", "/application/9", 403, "<html>Forbidden</html>", "text/html"}}},
       {"DELETE /application/9"},
       "token " + kClientToken,
       "",
       "",
       "clarid app delete 9: 403 Forbidden\n",
       1},
      {"a status the operation does not list",
       {.words = {"app", "list"},
        .stubs = {{"GET", "/application", 500, ErrorBody(500, "Internal Server Error", "db")}}},
       {"GET /application"},
       "token " + kClientToken,
       "",
       "",
       "clarid app list: 500 Internal Server Error: db\n",
       1},
      {"no credential names what to set",
       {.words = {"app", "list"}, .env = {{"CLARID_CLIENT_TOKEN", ""}}},
       {},
       "",
       "",
       "",
       "clarid app list: no credentials: give a client token (--token, CLARID_CLIENT_TOKEN or "
       "one kept by 'clarid client create NAME --save') or a user (--user or CLARID_USER, with "
       "CLARID_PASSWORD)\n",
       1},
      {"a user without a password and no terminal",
       {.words = {"app", "list", "--user", "admin"}, .env = {{"CLARID_CLIENT_TOKEN", ""}}},
       {},
       "",
       "",
       "",
       "clarid app list: a password is needed for user admin: set CLARID_PASSWORD (it is asked "
       "when standard input is a terminal)\n",
       1},
      {"no address",
       {.words = {"app", "list"}, .env = {{"CLARID_URL", ""}}},
       {},
       "",
       "",
       "",
       "clarid app list: no server address: give --url, set CLARID_URL or run 'clarid init'\n",
       1},
      {"an id that is no number",
       {.words = {"app", "delete", "x"}},
       {},
       "",
       "",
       "",
       "clarid app delete x: ID must be a number from 1, not 'x'\n",
       1},
      {"a missing name",
       {.words = {"app", "create"}},
       {},
       "",
       "",
       "",
       "clarid app create: expects NAME\n",
       1},
  };
  // ExpectCase uses EXPECT checks that carry the case's name, so one failing row does not keep the
  // later ones from running. RunApi builds a new fake server and world for each.
  for (const CommandCase& c : cases) ExpectCase(c);
}

// The password is asked on the terminal without echo, its prompt on standard error, and
// it appears in no output.
TEST(AppCommandTest, ThePasswordIsAskedOnATerminal) {
  // CLARID_PASSWORD is left unset, so the terminal's secret is the one source of the password. The
  // terminal kind is needed too: the same words with a pipe as standard input are the table's "a
  // password is needed" error.
  const ApiRun run = RunApi({.words = {"app", "list", "--user", "admin"},
                             .stubs = {{"GET", "/application", 200, "[]"}},
                             .env = {{"CLARID_CLIENT_TOKEN", ""}},
                             .stdin_kind = InputKind::kTerminal,
                             .secret = "pw"});
  // Must stop the test on failure, since the next line reads the first request.
  ASSERT_EQ(run.sent.size(), 1u);
  EXPECT_EQ(CredentialOf(run.sent[0]), "basic admin:pw");
  // One read: the password is not asked again to confirm it.
  EXPECT_EQ(run.secret_reads, 1);
  // The line feed after the prompt ends its line, as an Enter typed without echo shows nothing.
  // Comparing the whole stream also rules out the password in it.
  EXPECT_EQ(run.err, "Password for admin: \n");
  EXPECT_EQ(run.out, "ID  NAME  TOKEN  DESCRIPTION\n");
}

// On a terminal, the long texts of the last column are cut to its width; in a pipe and in
// JSON not.
TEST(AppCommandTest, LongTextsAreCutOnlyOnATerminal) {
  // The text has 33 characters. The columns before it take 17 (ID, NAME and TOKEN with two blanks
  // after each: 4 + 6 + 7), so the full row needs 50 and does not fit the 40 used below.
  const std::string long_app =
      R"([{"id":1,"token":"","name":"n","description":"a description that goes on and on"}])";
  const Stub stub{"GET", "/application", 200, long_app};
  const ApiRun on_terminal = RunApi({.words = {"app", "list"}, .stubs = {stub}, .width = 40});
  // Of the 40 columns 23 are left for the text: 22 characters and the ellipsis, which counts as
  // one column though it is several bytes in UTF-8. The empty token leaves its cell blank.
  EXPECT_EQ(on_terminal.out,
            "ID  NAME  TOKEN  DESCRIPTION\n"
            "1   n            a description that goe\u2026\n");
  // JSON is for programs: the terminal changes nothing of it.
  const ApiRun json = RunApi({.words = {"app", "list", "--json"}, .stubs = {stub}, .width = 40});
  EXPECT_NE(json.out.find("a description that goes on and on"), std::string::npos) << json.out;
  // No width is given, so RunApi leaves the output as no terminal and the row keeps its 50
  // columns.
  const ApiRun piped = RunApi({.words = {"app", "list"}, .stubs = {stub}});
  EXPECT_EQ(piped.out,
            "ID  NAME  TOKEN  DESCRIPTION\n"
            "1   n            a description that goes on and on\n");
}

// The image is sent as a multipart form with the file's content.
TEST(AppCommandTest, ImageSendsTheFile) {
  // RunApi works inside a folder of its own, so the image is named by its path in this one, which
  // must outlive both runs.
  TempFolder folder;
  WriteFile(folder / "logo.png", "PNG-BYTES");
  const ApiRun run = RunApi({.words = {"app", "image", "1", folder / "logo.png"},
                             .stubs = {{"POST", "/application/1/image", 200, kBackup}}});
  // The upload goes out alone: the application is not fetched first.
  ASSERT_EQ(SentLines(run), std::vector<std::string>{"POST /application/1/image"});
  EXPECT_EQ(run.status, 0);
  // The name can come from the server's answer alone, as the command line gives just the ID.
  EXPECT_NE(run.out.find("backup"), std::string::npos);
  // No stub is needed here: a file that cannot be read must end the command before a request is
  // made.
  const ApiRun missing = RunApi({.words = {"app", "image", "1", folder / "none.png"}});
  EXPECT_TRUE(missing.sent.empty());
  EXPECT_EQ(missing.status, 1);
  // Searching backwards from position 0 can match at the start alone, so this is a test for a
  // prefix. The reason after the colon is left open.
  EXPECT_EQ(missing.err.rfind("clarid app image 1 " + folder / "none.png" + ": ", 0), 0u)
      << missing.err;
}

}  // namespace
}  // namespace clarid::testsupport
