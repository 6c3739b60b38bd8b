// `clarid config` as a user sees it: which file is in force and what it holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include "harness/process.hpp"
#include "harness/temp_dir.hpp"

namespace clarid::e2e {
namespace {

// For the two files, no value means the file is not created, while an empty string creates an
// empty file; the two give different errors.
struct ConfigCase {
  std::string name;
  std::vector<std::string> args;
  std::optional<std::string> working_file;  // ./cli.json, when present
  std::optional<std::string> home_file;     // $HOME/.clarid/cli.json, when present
  std::string out;                          // "HOME" stands for the home folder
  int status;
};

class ConfigCommand : public ::testing::TestWithParam<ConfigCase> {
 protected:
  // Skipping in SetUp keeps the test body from running. With a machine-wide file present, a case
  // such as NoFile would find a configuration it expects to be absent.
  void SetUp() override {
    if (std::filesystem::exists("/etc/clarid/cli.json")) {
      GTEST_SKIP() << "/etc/clarid/cli.json exists on this machine and would be read";
    }
  }
};

// Each case gets its own working and home folders, so a file written for one case cannot be found
// by another.
TEST_P(ConfigCommand, ShowsTheFileInForce) {
  const ConfigCase& c = GetParam();
  TempDir work;
  TempDir home;
  if (c.working_file) work.Write("cli.json", *c.working_file);
  if (c.home_file) home.Write(".clarid/cli.json", *c.home_file);
  // A trailing separator on HOME must not show in the location.
  const Outcome outcome =
      RunProgram({c.args, BasicEnvironment(home.String() + "/", "tester"), work.Path()});
  ASSERT_FALSE(outcome.timed_out);
  std::string want = c.out;
  // The home folder's path is known only at run time. With a home of /tmp/x, "Used Config:
  // HOME/.clarid/cli.json" becomes "Used Config: /tmp/x/.clarid/cli.json", with a single slash
  // although HOME was passed with one at its end. Only the first "HOME" is replaced, so an
  // expected text may hold one at most.
  if (const std::size_t at = want.find("HOME"); at != std::string::npos) {
    want.replace(at, 4, home.String());
  }
  EXPECT_EQ(outcome.out, want);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.status, c.status);
  if (c.working_file) {
    EXPECT_EQ(work.Read("cli.json"), *c.working_file) << "config writes nothing";
  }
}

// The token has 15 characters: the masked form expected below keeps the first three, "AbC", and
// shows 12 asterisks for the rest, so its length still shows.
const std::string kFullFile = R"({"token": "AbCdEfGhIjKlMnO", "url": "http://push.local:8080"})";

// Both errors are expected on standard output with status 1, as the test wants standard error
// empty in every case. MaskedToken has a file in both folders and expects the working folder's to
// win outright, with nothing taken from the home one. HomeFolderFileWithoutToken spells its key
// "URL" in capitals and must still be understood; its missing token prints as an empty value, not
// as an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigCommand,
    ::testing::Values(ConfigCase{"NoFile",
                                 {"config"},
                                 std::nullopt,
                                 std::nullopt,
                                 "cannot read config: no config set, run 'clarid init'\n",
                                 1},
                      ConfigCase{"EmptyFile",
                                 {"config"},
                                 "",
                                 std::nullopt,
                                 "cannot read config: Error while decoding EOF\n",
                                 1},
                      ConfigCase{"MaskedToken",
                                 {"config"},
                                 kFullFile,
                                 R"({"token":"home"})",
                                 "Used Config: ./cli.json\n"
                                 "URL: http://push.local:8080\n"
                                 "Token: AbC************\n",
                                 0},
                      ConfigCase{"WordsAfterTheCommandIgnored",
                                 {"config", "other.json", "more"},
                                 kFullFile,
                                 std::nullopt,
                                 "Used Config: ./cli.json\n"
                                 "URL: http://push.local:8080\n"
                                 "Token: AbC************\n",
                                 0},
                      ConfigCase{"HomeFolderFileWithoutToken",
                                 {"config"},
                                 std::nullopt,
                                 R"({"URL": "https://h"})",
                                 "Used Config: HOME/.clarid/cli.json\n"
                                 "URL: https://h\n"
                                 "Token: \n",
                                 0}),
    [](const ::testing::TestParamInfo<ConfigCase>& info) { return info.param.name; });

}  // namespace
}  // namespace clarid::e2e
