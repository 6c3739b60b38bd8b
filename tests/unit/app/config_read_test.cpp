#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "config/readwrite.hpp"
#include "config_files.hpp"

namespace clarid::config {
namespace {

using testsupport::TempFolder;
using testsupport::WorkingFolder;
using testsupport::WriteFile;

struct ReadCase {
  std::string name;
  std::string file;
  std::string token;
  std::string url;
  std::string error;  // empty for a successful read
  std::string client_token = "";
};

TEST(ReadConfigTest, DecodesTheFirstValueOfTheFile) {
  const ReadCase cases[] = {
      {"both members", R"({"token": "Tk", "url": "http://h"})", "Tk", "http://h", ""},
      {"keys in upper case, others ignored", R"({"TOKEN":"T","Url":"U","extra":[1,{"a":2}]})", "T",
       "U", ""},
      {"kelvin sign folds to k",
       "{\"to\xE2\x84\xAA"
       "en\":\"T\"}",
       "T", "", ""},
      {"members of nested objects are not ours", R"({"x":{"token":"no"},"url":"U"})", "", "U", ""},
      {"only url", R"({"url":"U"})", "", "U", ""},
      {"client token", R"({"token":"T","url":"U","clientToken":"C"})", "T", "U", "", "C"},
      {"client token in another case", R"({"CLIENTTOKEN":"C"})", "", "", "", "C"},
      {"null member", R"({"token":null,"url":"U"})", "", "U", ""},
      {"top-level null", "null", "", "", ""},
      {"escapes", R"({"url":"a\u0026b\n\"\\\u00e9"})", "", "a&b\n\"\\\xC3\xA9", ""},
      {"text after the first value", R"({"url":"U"} {"url": trailing nonsense)", "", "U", ""},
      {"empty file", "", "", "", "Error while decoding EOF"},
      {"white space only", " \n\t ", "", "", "Error while decoding EOF"},
      {"cut short", R"({"token": "a)", "", "",
       "Error while decoding json: invalid input at offset 12: unexpected end of input"},
      {"broken", R"({"token" 1})", "", "",
       "Error while decoding json: invalid input at offset 9: syntax error"},
      {"number where a string belongs", R"({"token": 12})", "", "",
       "Error while decoding json: cannot decode number 12 into field Config.token of type string"},
      {"object where a string belongs", R"({"URL": {}})", "", "",
       "Error while decoding json: cannot decode object into field Config.url of type string"},
      {"top-level array", R"([{"token":"T"}])", "", "",
       "Error while decoding json: cannot decode array into value of type model::Config"},
      {"top-level string", R"("T")", "", "",
       "Error while decoding json: cannot decode string into value of type model::Config"},
      {"broken text wins over a wrong type", R"({"token": 1, )", "", "",
       "Error while decoding json: invalid input at offset 13: unexpected end of input"},
  };
  for (const ReadCase& c : cases) {
    TempFolder folder;
    const std::string path = folder / "cli.json";
    WriteFile(path, c.file);
    Result<Config> read = ReadConfig({folder / "missing.json", path});
    if (!c.error.empty()) {
      ASSERT_FALSE(read) << c.name;
      EXPECT_EQ(read.error().Error(), c.error) << c.name;
      continue;
    }
    ASSERT_TRUE(read) << c.name << ": " << read.error().Error();
    EXPECT_EQ(read->Token, c.token) << c.name;
    EXPECT_EQ(read->URL, c.url) << c.name;
    EXPECT_EQ(read->ClientToken, c.client_token) << c.name;
    EXPECT_EQ(read->FromLocation, path) << c.name;
  }
}

TEST(ReadConfigTest, WorkingFolderFileIsUsedAndNamedAsListed) {
  TempFolder folder;
  WriteFile(folder / "work/cli.json", R"({"token":"work"})");
  WriteFile(folder / "home/.clarid/cli.json", R"({"token":"home"})");
  // Declared after folder and therefore destroyed before it.
  WorkingFolder inside(folder / "work");
  Result<Config> read = ReadConfig({"./cli.json", folder / "home/.clarid/cli.json"});
  ASSERT_TRUE(read) << read.error().Error();
  EXPECT_EQ(read->Token, "work");
  EXPECT_EQ(read->FromLocation, "./cli.json");
}

// A file found by the search that is not a regular file, or that someone else may
// change, is refused with its reason, and the search does not go on to the next one.
TEST(ReadConfigTest, FileThatSomeoneElseControlsIsRefused) {
  // In the rows that expect a refusal over ownership, the reader must be neither the owner nor
  // root, since root may read files of other users.
  constexpr uid_t kReader = 12345;
  // Another user's file: as root one is made; otherwise our own file is another's to a
  // reader of a different id.
  const uid_t other = ::geteuid() == 0 ? 1001 : ::geteuid();
  const std::string owned_by_other =
      "refusing ./cli.json: it belongs to user " + std::to_string(other);
  struct RefusalCase {
    std::string name;
    std::function<void(const std::string& path)> plant;
    // The user id ReadConfig is told to judge ownership for. It need not be the id the test runs
    // under, which lets an unprivileged run act as a stranger to its own file.
    uid_t reader;
    std::string error;  // empty: read
    bool needs_root = false;
  };
  // Builds a planting step. The mode is set with chmod after writing, because the file-creation
  // mask would strip bits such as the write bit for others from a mode given at creation.
  const auto file = [](mode_t mode, std::optional<uid_t> owner = std::nullopt) {
    // Captured by value, since mode and owner are parameters of a call that has ended by the time
    // the step runs.
    return [=](const std::string& path) {
      WriteFile(path, R"({"token":"T"})");
      ASSERT_EQ(::chmod(path.c_str(), mode), 0);
      if (owner) {
        // A group of -1 leaves the group as it is. Without root this works only because the owner
        // passed is then the current user.
        ASSERT_EQ(::chown(path.c_str(), *owner, static_cast<gid_t>(-1)), 0);
      }
    };
  };
  // Ownership is checked before the mode, so a stranger's file with mode 0666 is reported for its
  // owner. Only the write bit for others counts: 0602 is refused, 0664 is read. Reader 0 accepts a
  // file of any owner, and a file owned by 0 is accepted for any reader.
  const RefusalCase cases[] = {
      {"named pipe, opened without waiting for a writer",
       [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, ::geteuid(),
       "./cli.json is not a regular file"},
      {"folder", [](const std::string& path) { std::filesystem::create_directories(path); },
       ::geteuid(), "./cli.json is not a regular file"},
      {"writable by others", file(0666), ::geteuid(),
       "refusing ./cli.json: it is writable by others"},
      {"writable by others only", file(0602), ::geteuid(),
       "refusing ./cli.json: it is writable by others"},
      {"link to a file writable by others",
       [&](const std::string& path) {
         file(0646)(path + ".target");
         std::filesystem::create_symlink("cli.json.target", path);
       },
       ::geteuid(), "refusing ./cli.json: it is writable by others"},
      {"another user's file", file(0644, other), kReader, owned_by_other},
      {"another user's file writable by others: the owner is named", file(0666, other), kReader,
       owned_by_other},
      {"group may write: only others count", file(0664), ::geteuid(), ""},
      {"root reads another user's file", file(0644, 1001), 0, "", true},
      {"root's file serves every user (as /etc/clarid/cli.json does)", file(0644, 0), kReader, "",
       true},
  };
  for (const RefusalCase& c : cases) {
    if (c.needs_root && ::geteuid() != 0) continue;  // gives a file away
    TempFolder folder;
    // A good file further down the list. If the search went on after a refusal, the read would
    // succeed with the token "home" and the test would fail.
    WriteFile(folder / "home/.clarid/cli.json", R"({"token":"home"})");
    WorkingFolder inside(folder.path());
    c.plant(folder / "cli.json");
    Result<Config> read = ReadConfig({"./cli.json", folder / "home/.clarid/cli.json"}, c.reader);
    if (c.error.empty()) {
      ASSERT_TRUE(read) << c.name << ": " << read.error().Error();
      EXPECT_EQ(read->Token, "T") << c.name;
      continue;
    }
    ASSERT_FALSE(read) << c.name << " was read";
    EXPECT_EQ(read.error().Error(), c.error) << c.name;
    // The type is checked besides the text, so that callers can tell a refusal from a decoding
    // error.
    EXPECT_NE(read.error().As<RefusedConfigError>(), nullptr) << c.name;
  }
}

TEST(ReadConfigTest, NoLocationGivesTheSentinelItself) {
  TempFolder folder;
  Result<Config> read = ReadConfig({folder / "cli.json"});
  ASSERT_FALSE(read);
  EXPECT_TRUE(read.error().Is(ErrNoneSet()));
}

}  // namespace
}  // namespace clarid::config
