/*
 * Checks the two halves of finding a configuration file: building the ordered list of candidate
 * paths from the environment and the password database, and picking the first of them that exists
 * on disk. The first half runs against a fake world whose environment and user lookup the tests
 * replace, apart from one test that compares the real lookup with getpwuid. The second half works
 * on real temporary folders, because its result depends on what the file system answers for
 * present, missing and locked paths.
 */
#include "config/locations.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "config_files.hpp"
#include "utils_fakes.hpp"

namespace clarid::config {
namespace {

using testsupport::FakeWorld;
using testsupport::kTesterEnvironment;
using testsupport::TempFolder;
using testsupport::WorkingFolder;
using testsupport::WriteFile;

TEST(GetLocationsTest, ListsTheWorkingFolderTheHomeFolderAndEtcInOrder) {
  // The home path is tidied before .clarid/cli.json is added. In //home//user/./x/.. the doubled
  // slashes and the dot go and x/.. cancels, which leaves /home/user. In rel/../../up the first ..
  // cancels rel and the second stays, and a home of / gains no second slash.
  const std::pair<std::string, std::string> cases[] = {
      {"/home/user", "/home/user/.clarid/cli.json"},
      {"/home/user/", "/home/user/.clarid/cli.json"},
      {"//home//user/./x/..", "/home/user/.clarid/cli.json"},
      {"/", "/.clarid/cli.json"},
      {"rel/../../up", "../up/.clarid/cli.json"},
  };
  for (const auto& [home, want] : cases) {
    FakeWorld f(kTesterEnvironment, "");
    f.env["HOME"] = home;
    EXPECT_EQ(GetLocations(f.io),
              (std::vector<std::string>{"./cli.json", want, "/etc/clarid/cli.json"}))
        << home;
  }
}

// Without HOME the password database names the home folder; USER plays no part.
TEST(GetLocationsTest, HomeFolderFromHomeElseFromThePasswordDatabase) {
  struct HomeCase {
    std::string name;
    // nullopt leaves HOME out of the environment and "" sets it to nothing. Both fall back to the
    // database, but the error texts tell them apart.
    std::optional<std::string> home_variable;
    // A home of nullopt with an empty last text means the user has no entry; with a text there,
    // the lookup itself failed.
    UserEntry entry;
    std::string want;  // the second location, or the error's text
  };
  const std::string kPrefix = "cannot find the home folder: ";
  const HomeCase cases[] = {
      {"HOME wins over the database",
       "/home/user",
       {12345, "/elsewhere", ""},
       "/home/user/.clarid/cli.json"},
      {"no HOME", std::nullopt, {12345, "/var/lib/job", ""}, "/var/lib/job/.clarid/cli.json"},
      {"empty HOME", "", {12345, "/var/lib/job/", ""}, "/var/lib/job/.clarid/cli.json"},
      {"no entry",
       std::nullopt,
       {12345, std::nullopt, ""},
       kPrefix + "HOME is not set and user 12345 has no entry in the password database"},
      {"empty HOME, no entry",
       "",
       {12345, std::nullopt, ""},
       kPrefix + "HOME is empty and user 12345 has no entry in the password database"},
      {"entry without a home",
       std::nullopt,
       {7, "", ""},
       kPrefix + "HOME is not set and user 7 has no home folder in the password database"},
      {"lookup failure",
       std::nullopt,
       {7, std::nullopt, "input/output error"},
       kPrefix + "HOME is not set and the password database cannot tell the home folder of user 7: "
                 "input/output error"},
  };
  for (const HomeCase& c : cases) {
    FakeWorld f(kTesterEnvironment, "");
    // Dropping the whole environment leaves HOME and the entry below as the only sources of an
    // answer.
    f.env.clear();
    if (c.home_variable) f.env["HOME"] = *c.home_variable;
    f.io.user_entry = [&] { return c.entry; };
    const auto locations = GetLocations(f.io);
    // Only the error rows begin with the prefix, so the wanted text also selects which outcome is
    // checked.
    if (c.want.starts_with(kPrefix)) {
      ASSERT_FALSE(locations) << c.name;
      EXPECT_EQ(locations.error().Error(), c.want) << c.name;
    } else {
      ASSERT_TRUE(locations) << c.name << ": " << locations.error().Error();
      EXPECT_EQ(locations->at(1), c.want) << c.name;
    }
    EXPECT_EQ(f.out.str(), "") << c.name;
  }
}

TEST(GetLocationsTest, RealLookupFindsTheEffectiveUser) {
  // Looked up before getpwuid is called here, because that function returns a pointer to storage
  // which a later lookup may overwrite.
  const UserEntry entry = LookUpEffectiveUser();
  const passwd* expected = ::getpwuid(::geteuid());
  EXPECT_EQ(entry.uid, ::geteuid());
  if (expected == nullptr) {
    EXPECT_EQ(entry.home, std::nullopt);
  } else {
    EXPECT_EQ(entry.home, std::string(expected->pw_dir));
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
  // The order of the list decides: both files exist, and the home file wins because it now stands
  // first.
  EXPECT_EQ(ExistingConfig({missing, home, "./cli.json"}), home);
  // Existence is enough at this stage, so a folder is returned too; it is ReadConfig that refuses
  // it.
  EXPECT_EQ(ExistingConfig({missing, folder / "dir/cli.json"}), folder / "dir/cli.json");
}

TEST(ExistingConfigTest, NoneExistingIsTheSharedSentinel) {
  TempFolder folder;
  Result<std::string> found = ExistingConfig({folder / "a/cli.json", folder / "cli.json"});
  ASSERT_FALSE(found);
  EXPECT_TRUE(found.error().Is(ErrNoneSet()));
  // An error with the same text is still a different error, so callers have to compare with
  // ErrNoneSet() and not with the message.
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
  // Mode 0600 on a folder lacks the search bit, so even its owner cannot get the status of the
  // file inside.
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
