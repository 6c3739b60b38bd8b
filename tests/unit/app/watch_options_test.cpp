// What `watch` reads from its words, its environment and the configuration file.
#include "command/watch/options.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "command/watch.hpp"
#include "config_files.hpp"
#include "utils_fakes.hpp"

namespace clarid::command::watch {
namespace {

// Checks how parsed words, environment and configuration file become watch options or one error
// line, and how a --since text or a state file sets the start. Where words are given, they first
// pass WatchOptionTable().Parse, which has to succeed, so the errors compared come from
// ReadWatchOptions. In the first table, fields that a row leaves out keep their defaults and are
// compared as well, so a value that turns up unasked fails the row; a row with an error is
// compared on that line alone.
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

// Expected both when the file holds just an application token and when the option and the variable
// are present but empty.
const std::string kNoToken =
    "a client token is needed: give --token, set CLARID_CLIENT_TOKEN or keep one as "
    "\"clientToken\" in the configuration file (the application token does not open the stream)";
// Has "token" but no "clientToken", so a row using it can take the address from the file but needs
// its client token from elsewhere.
const std::string kConfig = R"({"token": "AppToken", "url": "http://from.config"})";

TEST(WatchOptions, AddressTokenFiltersAndProgram) {
  // Rows such as NoAddress rely on a value being absent, and a system-wide file on the machine
  // could supply it.
  if (std::filesystem::exists("/etc/clarid/cli.json")) GTEST_SKIP() << "/etc/clarid/cli.json";
  // The option wins over the environment, and the environment over the file. An empty variable
  // counts as unset: with CLARID_URL "" the address comes from the file. App id 0 is read as no
  // filter, so app_id stays nullopt, while -1 is an error. The placeholder and time-limit rows set
  // no PATH and still expect their own error, not one about finding the program.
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
    // Declared after `folder`, so it is destroyed first, while the folder still exists.
    const testsupport::WorkingFolder inside(folder.path());
    testsupport::FakeWorld world;
    world.env = c.env;
    // Has to follow the assignment above, which replaces the whole map. Changing env after the
    // world is built works because its getenv and environment functions read the map at each call.
    world.env["HOME"] = folder / "home";
    world.env["USER"] = "someone";
    if (!c.config.empty()) testsupport::WriteFile(folder / "home/.clarid/cli.json", c.config);
    auto given = command::WatchOptionTable().Parse(c.words);
    // A failed ASSERT leaves the whole test, so the rows after it do not run; a failed EXPECT goes
    // on to the next check.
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
    // Without --exec there is no program, which is compared as an empty list, the default of argv.
    EXPECT_EQ(options->program ? options->program->argv : std::vector<std::string>{}, c.argv)
        << c.name;
    if (options->program) {
      // No row that gets this far passes --exec-timeout, so this is the default limit.
      EXPECT_EQ(options->program->time_limit, std::chrono::seconds(30));
      // The lookup passes over /nonexistent and finds sh in /bin, so path is "/bin/sh" while argv
      // still begins with "sh" as it was typed.
      EXPECT_EQ(options->program->path, "/bin/" + c.argv.front()) << c.name;
      // The program inherits the command's environment, not the test process's.
      EXPECT_EQ(options->program->environment, world.io.environment()) << c.name;
    }
  }
}

TEST(WatchOptions, SinceIsAnIdADurationOrAll) {
  // The current time is passed in, so durations give exact results: 2h is 1800000000 - 7200.
  constexpr std::int64_t kNow = 1800000000;
  struct Case {
    std::string since;
    std::optional<std::uint64_t> after_id;
    std::optional<std::int64_t> not_before;
    std::string error = "";
  };
  const std::string kInvalid = ": give all, a message id, or a duration such as 30m, 2h or 1d";
  // A bare number is an id and sets after_id; a number with a unit sets not_before; no row expects
  // both. "all" is the same as id 0. The huge day count would overflow 64 bits once turned into
  // seconds, so the expected start is held at 100 years of 365 days back. That product,
  // 3153600000, is past a 32-bit int, hence the LL.
  const std::vector<Case> cases{
      {"all", 0, {}},
      {"0", 0, {}},
      {"12345", 12345, {}},
      {"45s", {}, kNow - 45},
      {"30m", {}, kNow - 1800},
      {"2h", {}, kNow - 7200},
      {"1d", {}, kNow - 86400},
      {"99999999999999999d", {}, kNow - 100LL * 365 * 86400},
      {"", {}, {}, "invalid --since " + kInvalid},
      {"-5", {}, {}, "invalid --since -5" + kInvalid},
      {"2w", {}, {}, "invalid --since 2w" + kInvalid},
      {"1hh", {}, {}, "invalid --since 1hh" + kInvalid},
      {"h", {}, {}, "invalid --since h" + kInvalid},
  };
  for (const Case& c : cases) {
    // New for each row, so a start left by an earlier row cannot pass for this one's; rows with an
    // error expect both fields to stay unset.
    WatchOptions options;
    const Status read = ReadSince(c.since, kNow, options);
    EXPECT_EQ(read ? "" : read.error().Error(), c.error) << c.since;
    EXPECT_EQ(options.after_id, c.after_id) << c.since;
    EXPECT_EQ(options.not_before, c.not_before) << c.since;
  }
}

TEST(WatchOptions, StateFileGivesTheStartUnlessSinceDoes) {
  const testsupport::TempFolder folder;
  testsupport::WriteFile(folder / "state", "41\n");
  testsupport::WriteFile(folder / "broken", "forty-one");
  struct Case {
    std::vector<std::string> words;
    std::optional<std::uint64_t> after_id;
    std::string error = "";
  };
  // An explicit --since beats the id in the file, 7 over 41. A state file that does not exist yet
  // is no error and leaves after_id unset, and naming it is enough for --poll; a file with other
  // text is refused. The line feed after 41 is accepted.
  const std::vector<Case> cases{
      {{"--state", folder / "state"}, 41},
      {{"--state", folder / "none", "--poll"}, std::nullopt},
      {{"--state", folder / "state", "--since", "7"}, 7},
      {{"--state", folder / "broken"},
       {},
       "state file " + folder / "broken" +
           " holds no message id; remove it to start from the server's newest message"},
      {{"--poll"}, {}, "--poll shows what --since or --state select: give one of them"},
  };
  for (const Case& c : cases) {
    testsupport::FakeWorld world;
    std::vector<std::string> words{"--url", "http://u", "--token", "C"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    auto given = command::WatchOptionTable().Parse(words);
    ASSERT_TRUE(given.has_value());
    auto options = ReadWatchOptions(world.io, *given);
    // Stops on a mismatch either way, so below, error() is read only from a failure and the fields
    // only from a success.
    ASSERT_EQ(options.has_value(), c.error.empty()) << c.words.back();
    if (!options) {
      EXPECT_EQ(options.error().Error(), c.error);
      continue;
    }
    EXPECT_EQ(options->after_id, c.after_id) << c.words.back();
  }
}

}  // namespace
}  // namespace clarid::command::watch
