// `clarid client ...` in process over a fake server, and --save into the file in force.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "api_command_world.hpp"

namespace clarid::testsupport {
namespace {

// The token has sixteen bytes, so its masked form in the expected tables is "New" and thirteen
// asterisks. Rows that expect the JSON body repeat this text unchanged, so its spacing and member
// order matter.
const std::string kLaptop = R"({"id":4,"token":"NewClientToken99","name":"laptop"})";

// After the run's inputs a row gives, in order, the request lines expected at the server, the
// authorization, the request body, standard output, standard error and the exit status; rows that
// succeed leave out the last two. The rows refused for a missing file or a missing name expect an
// empty request list: the check has to come before anything is sent, or a client could be made
// whose token is then lost.
TEST(ClientCommandTest, EachCommandLine) {
  const CommandCase cases[] = {
      {"list, tokens masked",
       {.words = {"client", "list"},
        .stubs = {{"GET", "/client", 200, "[" + kLaptop + R"(,{"id":5,"token":"","name":"x"}])"}}},
       {"GET /client"},
       "token " + kClientToken,
       "",
       "ID  NAME    TOKEN\n"
       "4   laptop  New*************\n"
       "5   x\n"},
      {"list --json --show-tokens",
       {.words = {"client", "list", "--json", "--show-tokens"},
        .stubs = {{"GET", "/client", 200, "[" + kLaptop + "]"}}},
       {"GET /client"},
       "token " + kClientToken,
       "",
       "[" + kLaptop + "]\n"},
      {"create without --save shows the token in full",
       {.words = {"client", "create", "laptop"}, .stubs = {{"POST", "/client", 200, kLaptop}}},
       {"POST /client"},
       "token " + kClientToken,
       R"({"id":0,"token":"","name":"laptop"})",
       "ID  NAME    TOKEN\n"
       "4   laptop  NewClientToken99\n"},
      {"create as a user",
       {.words = {"client", "create", "laptop", "--json"},
        .stubs = {{"POST", "/client", 200, kLaptop}},
        .env = {{"CLARID_CLIENT_TOKEN", ""}, {"CLARID_USER", "admin"}, {"CLARID_PASSWORD", "pw"}}},
       {"POST /client"},
       "basic admin:pw",
       "",
       kLaptop + "\n"},
      {"--save without a configuration file makes no client",
       {.words = {"client", "create", "laptop", "--save"}},
       {},
       "",
       "",
       "",
       "clarid client create laptop: --save keeps the token in the configuration file: no "
       "config set, run 'clarid init' (or leave out --save)\n",
       1},
      {"update renames",
       {.words = {"client", "update", "4", "--name", "desk"},
        .stubs = {{"PUT", "/client/4", 200,
                   R"({"id":4,"token":"NewClientToken99","name":"desk"})"}}},
       {"PUT /client/4"},
       "token " + kClientToken,
       R"({"id":0,"token":"","name":"desk"})",
       "ID  NAME  TOKEN\n"
       "4   desk  New*************\n"},
      {"update without a name",
       {.words = {"client", "update", "4"}},
       {},
       "token " + kClientToken,
       "",
       "",
       "clarid client update 4: give the new name with --name\n",
       1},
      {"delete",
       {.words = {"client", "delete", "4"}, .stubs = {{"DELETE", "/client/4", 200, ""}}},
       {"DELETE /client/4"},
       "token " + kClientToken,
       "",
       "deleted client 4\n"},
      {"delete of a missing client",
       {.words = {"client", "delete", "9"},
        .stubs = {{"DELETE", "/client/9", 404,
                   ErrorBody(404, "Not Found", "client with id 9 doesn't exist")}}},
       {"DELETE /client/9"},
       "token " + kClientToken,
       "",
       "",
       "clarid client delete 9: 404 Not Found: client with id 9 doesn't exist\n",
       1},
  };
  for (const CommandCase& c : cases) ExpectCase(c);
}

// --save keeps the new token as the file's "clientToken", its other members as they
// were, the file replaced whole (a new inode) and still 0600; config then shows the token
// masked, and nothing printed holds it.
TEST(ClientCommandTest, SaveKeepsTheTokenInTheFileInForce) {
  // Both runs below use this folder, so the second one reads what the first one saved. The
  // destructor removes it even when an ASSERT leaves the test early.
  TempFolder folder;
  const std::string file = folder / "cli.json";
  // The token stands before the URL on purpose: the saved file must keep this order, with the new
  // member added at the end.
  const std::string before = R"({"token": "AppTok1", "url": ")" + kApiUrl + R"("})";
  WriteFile(file, before);
  // WriteFile leaves the mode to the process's umask, which often lets others read. Without this
  // step --save could refuse the file, as the next test shows.
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  struct stat old_status {};
  ASSERT_EQ(::stat(file.c_str(), &old_status), 0);
  // An empty CLARID_URL counts as unset, so the server's address has to come from the file that is
  // being saved to.
  const ApiRun run = RunApi({.words = {"client", "create", "laptop", "--save"},
                             .stubs = {{"POST", "/client", 200, kLaptop}},
                             .env = {{"CLARID_URL", ""}},
                             .folder = folder.path()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "ID  NAME    TOKEN\n"
            "4   laptop  New*************\n"
            "client token kept in ./cli.json\n");
  // The comparison is byte for byte: two spaces of indentation, the new member last and no newline
  // after the closing brace.
  EXPECT_EQ(ReadFile(file), "{\n  \"token\": \"AppTok1\",\n  \"url\": \"" + kApiUrl +
                                "\",\n  \"clientToken\": \"NewClientToken99\"\n}");
  EXPECT_EQ(ModeOf(file), 0600u);
  struct stat new_status {};
  ASSERT_EQ(::stat(file.c_str(), &new_status), 0);
  // Two files that exist at the same time on one file system have different inode numbers, so a
  // new file moved over the old one shows here. Writing into the old file would keep its number.
  EXPECT_NE(new_status.st_ino, old_status.st_ino);

  // The client token's variable is emptied too, because a value there would win over the file's
  // and hide what was saved.
  const ApiRun config = RunApi({.words = {"config"},
                                .env = {{"CLARID_URL", ""}, {"CLARID_CLIENT_TOKEN", ""}},
                                .folder = folder.path()});
  EXPECT_NE(config.out.find("New*************"), std::string::npos) << config.out;
  EXPECT_EQ(config.out.find("NewClientToken99"), std::string::npos) << config.out;
}

// A client token reads every message of its user: a file that others may read is refused
// before the client is made, its mode and bytes as they were.
TEST(ClientCommandTest, SaveRefusesAFileOthersMayRead) {
  TempFolder folder;
  const std::string file = folder / "cli.json";
  const std::string before = R"({"token": "AppTok1", "url": ")" + kApiUrl + R"("})";
  WriteFile(file, before);
  // This adds read permission for the group and for others, which is what the command must refuse.
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  // No stub is given, since the refusal must come before any request.
  const ApiRun run = RunApi({.words = {"client", "create", "laptop", "--save"},
                             .env = {{"CLARID_URL", ""}},
                             .folder = folder.path()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "clarid client create laptop: --save keeps the token in the configuration file: "
            "./cli.json may be read by others than its owner (chmod 600 ./cli.json) (or leave "
            "out --save)\n");
  EXPECT_EQ(ReadFile(file), before);
  // The command names the chmod to run but doesn't tighten the mode itself.
  EXPECT_EQ(ModeOf(file), 0644u);
}

}  // namespace
}  // namespace clarid::testsupport
