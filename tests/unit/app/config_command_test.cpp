/*
 * The config command runs in process against a temporary folder and a fake environment, and its
 * whole output and exit status are compared. Each test puts a cli.json in place or removes it,
 * then calls Run, which enters the folder, sets the variables and invokes the command's action
 * directly, without the parser. A failing command leaves through a thrown ExitStatus, which Run
 * turns into a status beside the output. The folder belongs to the fixture, so runs within one
 * test share its files, and tables have to reset them for each row.
 */
#include "command/config.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "config_files.hpp"
#include "utils_fakes.hpp"

namespace clarid::command {
namespace {

using testsupport::ExitStatus;
using testsupport::FakeWorld;
using testsupport::kTesterEnvironment;
using testsupport::TempFolder;
using testsupport::WorkingFolder;
using testsupport::WriteFile;

// Runs `config` in a fresh working folder with HOME inside it and no other file.
class ConfigCommandTest : public ::testing::Test {
 protected:
  // A configuration file installed on the machine would change the results, above all where no
  // file is expected. Skipping in SetUp keeps the test body from running.
  void SetUp() override {
    if (std::filesystem::exists("/etc/clarid/cli.json")) {
      GTEST_SKIP() << "/etc/clarid/cli.json exists on this machine and would be read";
    }
  }

  // The output, and the exit status when the command ended the process itself.
  std::pair<std::string, std::optional<int>> Run(
      const std::vector<std::string>& words,
      const std::map<std::string, std::string>& environment = {}) {
    // The previous working folder comes back when this object is destroyed, on any way out of the
    // function.
    WorkingFolder inside(folder_.path());
    FakeWorld f(kTesterEnvironment, "");
    // HOME points into the temporary folder, so the real user's configuration can't be picked up.
    // The caller's variables are applied afterwards and may replace it.
    f.env["HOME"] = folder_ / "home";
    for (const auto& [name, value] : environment) f.env[name] = value;
    const cmdline::Command command = Config();
    const cmdline::App app{
        .name = "Clarid", .usage = "", .version = "", .commands = {command}, .version_printer = {}};
    // Stays empty when the action returns normally, which the tests tell apart from an explicit
    // exit status.
    std::optional<int> status;
    try {
      command.action(f.io, cmdline::ParseContext(cmdline::OptionValues(), words));
    } catch (const ExitStatus& exit) {
      // Output written before the exit is still in f.out, so the error text can be compared too.
      status = exit.status;
    }
    return {f.out.str(), status};
  }

  // GoogleTest builds a new fixture object for each test, so each one starts with an empty folder.
  TempFolder folder_;
};

// Tokens shorter than eight bytes are masked whole; from eight on the first three stay readable.
// So "abcdefg" gives seven asterisks, and "abcdefgh" gives "abc" and five.
TEST_F(ConfigCommandTest, ShowsTheFileInForceWithTheTokenMasked) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "Token: \n"},
      {"abc", "Token: ***\n"},
      {"abcdefg", "Token: *******\n"},
      {"abcdefgh", "Token: abc*****\n"},
      {"AbCdEfGhIjKlMnO", "Token: AbC************\n"},
      {"\xC3\xA9t\xC3\xA9", "Token: *****\n"},  // one asterisk per byte
  };
  for (const auto& [token, token_line] : cases) {
    // The token is pasted into the JSON unescaped, so rows must not hold quotes or backslashes.
    WriteFile(folder_ / "cli.json", R"({"url":"http://push.local","token":")" + token + "\"}");
    const auto [out, status] = Run({});
    EXPECT_EQ(status, std::nullopt) << token;
    EXPECT_EQ(out, "Used Config: ./cli.json\nURL: http://push.local\n" + token_line);
  }
}

TEST_F(ConfigCommandTest, HomeFolderFileIsShownWhenTheWorkingFolderHasNone) {
  WriteFile(folder_ / "home/.clarid/cli.json", R"({"url":"u"})");
  // Positional words have no effect on the command. The missing token still gets its line, with
  // nothing after the colon and space.
  EXPECT_EQ(
      Run({"ignored", "words"}),
      std::make_pair("Used Config: " + folder_ / "home/.clarid/cli.json" + "\nURL: u\nToken: \n",
                     std::optional<int>()));
}

TEST_F(ConfigCommandTest, ReadFailureEndsWithStatusOne) {
  // No value means that there is no file, while an empty string means a file of zero bytes; the
  // two give different messages.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "cannot read config: no config set, run 'clarid init'\n"},
      {"", "cannot read config: Error while decoding EOF\n"},
      {R"({"token": true})",
       "cannot read config: Error while decoding json: cannot decode bool into field "
       "Config.token of type string\n"},
  };
  for (const auto& [file, want] : cases) {
    // Clears what the row before left, so a row without a file really has none. Removing a missing
    // file is no error.
    std::filesystem::remove(folder_ / "cli.json");
    if (file) WriteFile(folder_ / "cli.json", *file);
    EXPECT_EQ(Run({"cli.json"}), std::make_pair(want, std::optional<int>(1)));
  }
}

// The environment's values take the file's place and are marked; with both of them the
// file is not needed.
TEST_F(ConfigCommandTest, EnvironmentValuesAreShownWithTheirSource) {
  const std::string kFile = R"({"url":"http://file","token":"filetoken"})";
  struct EnvironmentCase {
    std::string name;
    std::optional<std::string> file;
    std::map<std::string, std::string> environment;
    std::string out;
    // Empty when the command returns normally, 1 when it ends with a failure.
    std::optional<int> status;
  };
  // With both the URL and the token in the environment, a missing or broken file is merely
  // reported on the first line; with one of them, a missing file ends the command. The client
  // token's line appears when the value isn't empty, and names where it came from. Masked lengths
  // follow the value in force: "EnvTokenValue" has thirteen bytes and gives "Env" and ten
  // asterisks.
  const EnvironmentCase cases[] = {
      {"url from the environment",
       kFile,
       {{"CLARID_URL", "https://env"}},
       "Used Config: ./cli.json\nURL: https://env (from CLARID_URL)\nToken: fil******\n",
       {}},
      {"token from the environment, masked",
       kFile,
       {{"CLARID_TOKEN", "EnvTokenValue"}},
       "Used Config: ./cli.json\nURL: http://file\nToken: Env********** (from CLARID_TOKEN)\n",
       {}},
      {"empty variables count as unset",
       kFile,
       {{"CLARID_URL", ""}, {"CLARID_TOKEN", ""}},
       "Used Config: ./cli.json\nURL: http://file\nToken: fil******\n",
       {}},
      {"both and no file",
       std::nullopt,
       {{"CLARID_URL", "https://env"}, {"CLARID_TOKEN", "short"}},
       "Used Config: none (no file found)\nURL: https://env (from CLARID_URL)\n"
       "Token: ***** (from CLARID_TOKEN)\n",
       {}},
      {"both and an unreadable file",
       "{",
       {{"CLARID_URL", "u"}, {"CLARID_TOKEN", "t"}},
       "Used Config: none (Error while decoding json: invalid input at offset 1: unexpected end "
       "of input)\nURL: u (from CLARID_URL)\nToken: * (from CLARID_TOKEN)\n",
       {}},
      {"client token of the file, named by its source",
       R"({"url":"http://file","token":"filetoken","clientToken":"CfileClientTok1"})",
       {},
       "Used Config: ./cli.json\nURL: http://file\nToken: fil******\n"
       "Client Token: Cfi************ (from ./cli.json)\n",
       {}},
      {"client token of the environment wins",
       R"({"url":"http://file","token":"filetoken","clientToken":"CfileClientTok1"})",
       {{"CLARID_CLIENT_TOKEN", "CenvClient"}},
       "Used Config: ./cli.json\nURL: http://file\nToken: fil******\n"
       "Client Token: Cen******* (from CLARID_CLIENT_TOKEN)\n",
       {}},
      {"an empty client token has no line",
       R"({"url":"http://file","token":"filetoken","clientToken":""})",
       {{"CLARID_CLIENT_TOKEN", ""}},
       "Used Config: ./cli.json\nURL: http://file\nToken: fil******\n",
       {}},
      {"one alone needs the file",
       std::nullopt,
       {{"CLARID_URL", "https://env"}},
       "cannot read config: no config set, run 'clarid init'\n",
       1},
  };
  for (const EnvironmentCase& c : cases) {
    std::filesystem::remove(folder_ / "cli.json");
    if (c.file) WriteFile(folder_ / "cli.json", *c.file);
    EXPECT_EQ(Run({}, c.environment), std::make_pair(c.out, c.status)) << c.name;
  }
}

}  // namespace
}  // namespace clarid::command
