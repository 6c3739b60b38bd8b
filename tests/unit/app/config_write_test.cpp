#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "config/readwrite.hpp"
#include "config_files.hpp"

namespace clarid::config {
namespace {

using testsupport::ModeOf;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// The modes under test are those before the file-creation mask; fix the mask to one
// that leaves them whole.
class WriteConfigTest : public ::testing::Test {
 protected:
  // A mask of 022 takes write permission from group and others only, so 0700 and 0600 pass through
  // unchanged.
  void SetUp() override { previous_mask_ = ::umask(022); }
  void TearDown() override { ::umask(previous_mask_); }

  // Lists what is in a folder, in no particular order. The tests use it where exactly one file
  // should remain, so a leftover temporary file shows up as a second name.
  std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.push_back(entry.path().filename());
    }
    return names;
  }

  TempFolder folder_;
  mode_t previous_mask_ = 0;
};

TEST_F(WriteConfigTest, CreatesOwnerOnlyFoldersAndFileThatReadBack) {
  const std::string path = folder_ / "home/.clarid/deeper/cli.json";
  ASSERT_TRUE(WriteConfig(path, {.Token = "T0k3n", .URL = "http://h/?a=1&b=2"}));

  // The missing folders along the path are created with the same mode, not just the last one.
  EXPECT_EQ(ModeOf(folder_ / "home"), 0700u);
  EXPECT_EQ(ModeOf(folder_ / "home/.clarid"), 0700u);
  EXPECT_EQ(ModeOf(folder_ / "home/.clarid/deeper"), 0700u);
  EXPECT_EQ(ModeOf(path), 0600u);
  Result<Config> read = ReadConfig({path});
  ASSERT_TRUE(read) << read.error().Error();
  EXPECT_EQ(read->Token, "T0k3n");
  EXPECT_EQ(read->URL, "http://h/?a=1&b=2");
  EXPECT_EQ(Entries(folder_ / "home/.clarid/deeper"), std::vector<std::string>{"cli.json"});
}

TEST_F(WriteConfigTest, WritesTheFileFormByteForByte) {
  struct FormCase {
    Config record;
    std::string token_form;
    std::string url_form;
  };
  const FormCase cases[] = {
      {{.Token = "", .URL = ""}, R"("")", R"("")"},
      {{.Token = "AbC.9_-", .URL = "https://push.example/x"},
       R"("AbC.9_-")",
       R"("https://push.example/x")"},
      {{.Token = "<&>", .URL = "a&b"}, R"("\u003c\u0026\u003e")", R"("a\u0026b")"},
      {{.Token = "\"\\/\n\r\t\b\f", .URL = "\x01\x1f\x7f"},
       R"("\"\\/\n\r\t\u0008\u000c")",
       R"("\u0001\u001f)"
       "\x7f\""},
      {{.Token = "\xE2\x80\xA8\xE2\x80\xA9", .URL = "\xC3\xA9\xF0\x9F\x94\x94"},
       R"("\u2028\u2029")",
       "\"\xC3\xA9\xF0\x9F\x94\x94\""},
      // Each byte outside well-formed UTF-8 (stray, cut short, overlong, surrogate).
      {{.Token = "a\xFF"
                 "b\xE2\x82",
        .URL = "\xC0\xAF\xED\xA0\x80"},
       R"("a\ufffdb\ufffd\ufffd")",
       R"("\ufffd\ufffd\ufffd\ufffd\ufffd")"},
  };
  for (const FormCase& c : cases) {
    // The path is the same in each round, so from the second round on a file is replaced, and no
    // bytes of a longer predecessor may remain.
    const std::string path = folder_ / "cli.json";
    ASSERT_TRUE(WriteConfig(path, c.record));
    const std::string bytes = ReadFile(path);
    EXPECT_EQ(bytes, "{\n  \"token\": " + c.token_form + ",\n  \"url\": " + c.url_form + "\n}")
        << c.record.Token;
    EXPECT_EQ(bytes.back(), '}') << "no line feed after the closing brace";
  }
}

// A file without a client token keeps the form above to the byte; one with it has the
// member after "url".
TEST_F(WriteConfigTest, ClientTokenFollowsTheURLOnlyWhenSet) {
  const std::string path = folder_ / "cli.json";
  ASSERT_TRUE(WriteConfig(path, {.Token = "T", .URL = "U", .ClientToken = "C<1"}));
  EXPECT_EQ(ReadFile(path),
            "{\n  \"token\": \"T\",\n  \"url\": \"U\",\n  \"clientToken\": \"C\\u003c1\"\n}");
  EXPECT_EQ(ReadConfig({path})->ClientToken, "C<1");
}

TEST_F(WriteConfigTest, SavedClientTokenJoinsTheFileInForce) {
  const std::string first = folder_ / "cli.json";
  const std::string second = folder_ / "home/cli.json";
  WriteFile(second, R"({"token":"AppTok","url":"http://h","clientToken":"old"})");
  ASSERT_EQ(::chmod(second.c_str(), 0600), 0);
  Result<std::string> saved = SaveClientToken({first, second}, "CnewClientTok01");
  ASSERT_TRUE(saved) << saved.error().Error();
  EXPECT_EQ(*saved, second);
  EXPECT_EQ(ReadFile(second),
            "{\n  \"token\": \"AppTok\",\n  \"url\": \"http://h\",\n  \"clientToken\": "
            "\"CnewClientTok01\"\n}");
  EXPECT_EQ(ModeOf(second), 0600u);
  EXPECT_EQ(Entries(folder_ / "home"), std::vector<std::string>{"cli.json"});

  // Without a file there is nothing to add to: the sentinel, and nothing written.
  Result<std::string> none = SaveClientToken({first}, "C");
  ASSERT_FALSE(none);
  EXPECT_TRUE(none.error().Is(ErrNoneSet()));
  EXPECT_FALSE(std::filesystem::exists(first));
  // A file that cannot be read is not overwritten.
  WriteFile(first, "{broken");
  EXPECT_FALSE(SaveClientToken({first}, "C"));
  EXPECT_EQ(ReadFile(first), "{broken");
}

TEST_F(WriteConfigTest, ExistingFileKeepsItsModeAndGetsTheNewContent) {
  const std::string path = folder_ / "cli.json";
  // New files get 0600, but a mode already chosen for the file must be neither widened nor
  // narrowed.
  for (const mode_t mode : {0644u, 0640u, 0600u}) {
    WriteFile(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    ASSERT_TRUE(WriteConfig(path, {.Token = "new", .URL = "u"}));
    EXPECT_EQ(ModeOf(path), mode);
    EXPECT_EQ(ReadFile(path), "{\n  \"token\": \"new\",\n  \"url\": \"u\"\n}");
  }
}

TEST_F(WriteConfigTest, SymbolicLinkStaysAndTheFileItPointsToIsReplaced) {
  const std::string real = folder_ / "store/real.json";
  WriteFile(real, "old");
  // A relative link is read from the folder of the link itself.
  std::filesystem::create_symlink("real.json", folder_ / "store/link.json");
  // chain.json leads to store/link.json, which leads to store/real.json. Reading the second link
  // from the folder of the first would end at real.json beside chain.json instead.
  std::filesystem::create_symlink("store/link.json", folder_ / "chain.json");
  // The target does not exist yet, so the write must create it and keep the link.
  std::filesystem::create_symlink("store/created.json", folder_ / "dangling.json");

  ASSERT_TRUE(WriteConfig(folder_ / "chain.json", {.Token = "T", .URL = "U"}));
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "chain.json"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "store/link.json"));
  EXPECT_EQ(ReadFile(real), "{\n  \"token\": \"T\",\n  \"url\": \"U\"\n}");

  ASSERT_TRUE(WriteConfig(folder_ / "dangling.json", {.Token = "D", .URL = ""}));
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "dangling.json"));
  EXPECT_EQ(ReadFile(folder_ / "store/created.json"), "{\n  \"token\": \"D\",\n  \"url\": \"\"\n}");
}

TEST_F(WriteConfigTest, PathThatCannotHoldAFileGivesTheSystemError) {
  WriteFile(folder_ / "plain", "x");
  std::filesystem::create_directories(folder_ / "dir/cli.json");
  // The first path runs through a regular file as if it were a folder; the second names a folder
  // where the file should go.
  const std::pair<std::string, std::string> cases[] = {
      {folder_ / "plain/cli.json", "open " + folder_ / "plain/cli.json" + ": not a directory"},
      {folder_ / "dir/cli.json", "open " + folder_ / "dir/cli.json" + ": is a directory"},
  };
  for (const auto& [path, want] : cases) {
    Status written = WriteConfig(path, {.Token = "T", .URL = "U"});
    ASSERT_FALSE(written) << path;
    EXPECT_EQ(written.error().Error(), want);
  }
  EXPECT_EQ(ReadFile(folder_ / "plain"), "x");
  EXPECT_TRUE(std::filesystem::is_empty(folder_ / "dir/cli.json"));
}

// A file size limit makes the write fail after its first bytes, as a full disk would.
// It runs in a child process so the limit binds nothing else.
TEST_F(WriteConfigTest, WriteThatFailsMidwayLeavesTheOldFileIntact) {
  const std::string path = folder_ / "cli.json";
  const std::string old_bytes = "{\n  \"token\": \"old\",\n  \"url\": \"http://old\"\n}";
  WriteFile(path, old_bytes);
  // Carries the child's result text to the parent, as memory is no longer shared after the fork.
  int report[2];
  ASSERT_EQ(::pipe(report), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, so it runs neither the fixture's teardown nor the destructor
  // that owns the folder the parent still has to inspect. SIGXFSZ is ignored because its default
  // action would kill the process, whereas ignoring it makes write fail with an error.
  if (child == 0) {
    ::close(report[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{.rlim_cur = 20, .rlim_max = 20};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // A token of 100 bytes cannot fit under the limit of 20 bytes.
    Status written = WriteConfig(path, {.Token = std::string(100, 't'), .URL = "http://new"});
    const std::string text = written ? "written" : written.error().Error();
    const bool sent = ::write(report[1], text.data(), text.size()) == ssize_t(text.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(report[1]);
  std::string text;
  char buffer[256];
  // Reads until end of file, which comes only when no write end is open; the parent therefore
  // closes its own copy first. The child is waited for after this, so it can never be stuck on a
  // full pipe.
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_EQ(text, "write " + path + ": file too large");
  EXPECT_EQ(ReadFile(path), old_bytes);
  // The partly written replacement must be gone as well.
  EXPECT_EQ(Entries(folder_.path()), std::vector<std::string>{"cli.json"});
}

}  // namespace
}  // namespace clarid::config
