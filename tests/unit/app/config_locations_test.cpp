#include "config/locations.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "config_files.hpp"
#include "init_fake_io.hpp"

namespace clarid::config {
namespace {

using testing::ExitCalled;
using testing::FakeIo;
using testing::TempFolder;
using testing::WorkingFolder;
using testing::WriteFile;

TEST(GetLocationsTest, ListsTheWorkingFolderTheHomeFolderAndEtcInOrder) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/user", "/home/user/.clarid/cli.json"},
      {"/home/user/", "/home/user/.clarid/cli.json"},
      {"//home//user/./x/..", "/home/user/.clarid/cli.json"},
      {"/", "/.clarid/cli.json"},
      {"rel/../../up", "../up/.clarid/cli.json"},
  };
  for (const auto& [home, want] : cases) {
    FakeIo f("");
    f.env["HOME"] = home;
    EXPECT_EQ(GetLocations(f.io),
              (std::vector<std::string>{"./cli.json", want, "/etc/clarid/cli.json"}))
        << home;
  }
}

TEST(GetLocationsTest, MissingUserOrHomeEndsTheProcess) {
  const std::map<std::string, std::string> environments[] = {
      {{"HOME", "/home/user"}},
      {{"USER", "user"}},
      {{"HOME", ""}, {"USER", "user"}},
      {{"HOME", "/home/user"}, {"USER", ""}}};
  for (const auto& env : environments) {
    FakeIo f("");
    f.env = env;
    try {
      GetLocations(f.io);
      ADD_FAILURE() << "GetLocations returned";
    } catch (const ExitCalled& exit) {
      EXPECT_EQ(exit.status, 1);
    }
#if defined(__linux__) && defined(__x86_64__)
    EXPECT_EQ(f.out.str(), "user: Current not implemented on linux/amd64\n");
#else
    EXPECT_TRUE(f.out.str().starts_with("user: Current not implemented on ")) << f.out.str();
#endif
  }
}

TEST(ExistingConfigTest, FirstLocationThatExistsWinsWhateverItIs) {
  TempFolder folder;
  WriteFile(folder / "work/cli.json", "{}");
  WriteFile(folder / "home/.clarid/cli.json", "{}");
  std::filesystem::create_directories(folder / "dir/cli.json");
  WorkingFolder inside(folder / "work");
  const std::string home = folder / "home/.clarid/cli.json";
  const std::string missing = folder / "missing/cli.json";

  EXPECT_EQ(ExistingConfig({"./cli.json", home, missing}), "./cli.json");
  EXPECT_EQ(ExistingConfig({missing, home, "./cli.json"}), home);
  EXPECT_EQ(ExistingConfig({missing, folder / "dir/cli.json"}), folder / "dir/cli.json");
}

TEST(ExistingConfigTest, NoneExistingIsTheSharedSentinel) {
  TempFolder folder;
  Result<std::string> found = ExistingConfig({folder / "a/cli.json", folder / "cli.json"});
  ASSERT_FALSE(found);
  EXPECT_TRUE(found.error().Is(ErrNoneSet()));
  EXPECT_FALSE(found.error().Is(MakeError("no config set, run 'clarid init'")));
  EXPECT_EQ(found.error().Error(), "no config set, run 'clarid init'");
}

TEST(ExistingConfigTest, LocationThatCannotBeExaminedIsReported) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "running as root, for whom a folder without search permission still "
                    "yields the status of its entries";
  }
  TempFolder folder;
  WriteFile(folder / "locked/cli.json", "{}");
  ASSERT_EQ(::chmod((folder / "locked").c_str(), 0600), 0);
  const std::string locked = folder / "locked/cli.json";

  Result<std::string> found = ExistingConfig({folder / "missing/cli.json", locked});
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().Error(), "Permission denied " + locked);
  // A location that exists still wins over one that cannot be examined.
  WriteFile(folder / "later/cli.json", "{}");
  EXPECT_EQ(ExistingConfig({locked, folder / "later/cli.json"}), folder / "later/cli.json");
}

}  // namespace
}  // namespace clarid::config
