// What `watch` reads from its words, its environment and the configuration file.
#include "command/watch/options.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "command/watch.hpp"
#include "config_files.hpp"
#include "utils_fakes.hpp"

namespace clarid::command::watch {
namespace {

struct Case {
  std::string name;
  std::vector<std::string> words;
  std::map<std::string, std::string> env{};
  std::string config{};  // the home folder's .clarid/cli.json, when not empty
  // Expected: the error line, or the fields below.
  std::string error{};
  std::string url{};
  std::string token{};
  std::vector<std::string> argv{};  // the program and its arguments
  std::optional<std::int64_t> min_priority{};
  std::optional<std::uint64_t> app_id{};
  bool json = false;
};

const std::string kNoToken =
    "a client token is needed: give --token, set CLARID_CLIENT_TOKEN or keep one as "
    "\"clientToken\" in the configuration file (the application token does not open the stream)";
const std::string kConfig = R"({"token": "AppToken", "url": "http://from.config"})";

TEST(WatchOptions, AddressTokenFiltersAndProgram) {
  if (std::filesystem::exists("/etc/clarid/cli.json")) GTEST_SKIP() << "/etc/clarid/cli.json";
  const std::vector<Case> cases{
      {.name = "OptionsWin",
       .words = {"--url", "http://opt", "--token", "C1"},
       .env = {{"CLARID_URL", "http://env"}, {"CLARID_CLIENT_TOKEN", "C2"}},
       .config = kConfig,
       .url = "http://opt",
       .token = "C1"},
      {.name = "EnvironmentBeforeTheFile",
       .words = {},
       .env = {{"CLARID_URL", "http://env"}, {"CLARID_CLIENT_TOKEN", "C2"}},
       .config = kConfig,
       .url = "http://env",
       .token = "C2"},
      {.name = "FileGivesOnlyTheAddress",
       .words = {"--json"},
       .env = {{"CLARID_URL", ""}, {"CLARID_CLIENT_TOKEN", "C2"}},
       .config = kConfig,
       .url = "http://from.config",
       .token = "C2",
       .json = true},
      {.name = "AppTokenOfTheFileIsNotTaken", .words = {}, .config = kConfig, .error = kNoToken},
      {.name = "FileGivesTheClientTokenLast",
       .words = {},
       .config = R"({"token": "AppToken", "url": "http://f", "clientToken": "Cfile"})",
       .url = "http://f",
       .token = "Cfile"},
      {.name = "EnvironmentBeforeTheFilesClientToken",
       .words = {},
       .env = {{"CLARID_CLIENT_TOKEN", "C2"}},
       .config = R"({"url": "http://f", "clientToken": "Cfile"})",
       .url = "http://f",
       .token = "C2"},
      {.name = "EmptyTokenIsNone",
       .words = {"--token", ""},
       .env = {{"CLARID_CLIENT_TOKEN", ""}},
       .error = kNoToken},
      {.name = "NoAddress",
       .words = {"--token", "C"},
       .error = "url is not configured, run 'clarid init'"},
      {.name = "Filters",
       .words = {"-p", "4", "--app", "2", "--token", "C", "--url", "u"},
       .url = "u",
       .token = "C",
       .min_priority = 4,
       .app_id = 2},
      {.name = "AppZeroIsEveryApp",
       .words = {"--app", "0", "--token", "C", "--url", "u"},
       .url = "u",
       .token = "C"},
      {.name = "NegativeApp",
       .words = {"--app", "-1", "--token", "C", "--url", "u"},
       .error = "invalid app id -1"},
      {.name = "ProgramArgumentsAfterTheDashes",
       .words = {"--exec", "sh", "--token", "C", "--url", "u", "--", "-u", "$(x)", "{title}"},
       .env = {{"PATH", "/nonexistent:/bin"}},
       .url = "u",
       .token = "C",
       .argv = {"sh", "-u", "$(x)", "{title}"}},
      {.name = "ProgramIsLookedUpAtTheStart",
       .words = {"--exec", "no-such-hook", "--token", "C", "--url", "u"},
       .env = {{"PATH", "/nonexistent:/bin"}},
       .error = "exec no-such-hook: not found in PATH (/nonexistent:/bin)"},
      {.name = "UnknownPlaceholder",
       .words = {"--exec", "sh", "--token", "C", "--url", "u", "--", "{body}"},
       .error = "invalid program argument \"{body}\": no placeholder {body} (placeholders are "
                "{title} {message} {priority} {id} {appid} {date}; {{ and }} stand for braces)"},
      {.name = "ArgumentsWithoutProgram",
       .words = {"--token", "C", "--url", "u", "--", "x"},
       .error = "watch takes no arguments; a program's arguments follow --exec PROGRAM --"},
      {.name = "TimeLimitOutOfRange",
       .words = {"--exec", "p", "--exec-timeout", "0", "--token", "C", "--url", "u"},
       .error = "invalid exec-timeout 0: give 1 to 86400 seconds"},
  };
  for (const Case& c : cases) {
    const testsupport::TempFolder folder;
    const testsupport::WorkingFolder inside(folder.path());
    testsupport::FakeWorld world;
    world.env = c.env;
    world.env["HOME"] = folder / "home";
    world.env["USER"] = "someone";
    if (!c.config.empty()) testsupport::WriteFile(folder / "home/.clarid/cli.json", c.config);
    auto given = command::WatchOptionTable().Parse(c.words);
    ASSERT_TRUE(given.has_value()) << c.name;
    auto options = ReadWatchOptions(world.io, *given);
    if (!c.error.empty()) {
      ASSERT_FALSE(options.has_value()) << c.name;
      EXPECT_EQ(options.error().Error(), c.error) << c.name;
      continue;
    }
    ASSERT_TRUE(options.has_value()) << c.name << ": " << options.error().Error();
    EXPECT_EQ(options->url, c.url) << c.name;
    EXPECT_EQ(options->token, c.token) << c.name;
    EXPECT_EQ(options->json, c.json) << c.name;
    EXPECT_EQ(options->filters.min_priority, c.min_priority) << c.name;
    EXPECT_EQ(options->filters.app_id, c.app_id) << c.name;
    EXPECT_EQ(options->program ? options->program->argv : std::vector<std::string>{}, c.argv)
        << c.name;
    if (options->program) {
      EXPECT_EQ(options->program->time_limit, std::chrono::seconds(30));
      EXPECT_EQ(options->program->path, "/bin/" + c.argv.front()) << c.name;
    }
  }
}

}  // namespace
}  // namespace clarid::command::watch
