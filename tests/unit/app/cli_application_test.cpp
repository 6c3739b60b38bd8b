#include "cli/application.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "cmdline/run.hpp"
#include "utils_fakes.hpp"

namespace clarid::cli {
namespace {

using Lines = std::vector<std::string>;

Lines SplitLines(const std::string& text) {
  Lines lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "the screen must end with a line feed";
  return lines;
}

Lines Shown(std::vector<std::string> argv) {
  testsupport::FakeWorld world;
  const cmdline::App app = ClaridApp();
  auto outcome = cmdline::RunApp(app, world.io, argv);
  EXPECT_TRUE(outcome.has_value());
  EXPECT_EQ(world.err.str(), "");
  return SplitLines(world.out.str());
}

TEST(Application, HelpScreenLineByLine) {
  const Lines expected{
      "NAME:",
      "   Clarid - The official Clarid-CLI",
      "",
      "USAGE:",
      "   clarid [global options] command [command options] [arguments...]",
      "",
      "VERSION:",
      "   1.2.0",
      "",
      "COMMANDS:",
      "     init        Initializes the Clarid-CLI",
      "     version, v  Shows the version",
      "     config      Shows the config",
      "     push, p     Pushes a message",
      "     watch       Shows each new message as it arrives",
      "     help, h     Shows a list of commands or help for one command",
      "",
      "GLOBAL OPTIONS:",
      "   --help, -h     show help",
      "   --version, -v  print the version",
  };
  EXPECT_EQ(Shown({"/usr/bin/clarid"}), expected);
}

TEST(Application, PushHelpLineByLine) {
  const Lines expected{
      "NAME:",
      "   clarid push - Pushes a message",
      "",
      "USAGE:",
      "   clarid push [command options] <message-text>",
      "",
      "DESCRIPTION:",
      "   the message can also provided in stdin f.ex:",
      "      echo my text | clarid push",
      "",
      "OPTIONS:",
      "   --priority value, -p value  Set the priority (default: 0)",
      "   --title value, -t value     Set the title (empty for app name)",
      "   --token value               Override the app token",
      "   --url value                 Override the Clarid URL",
      "   --quiet, -q                 Do not output anything (on success)",
      "   --retry value               Times to retry a failed connection or a 502/503/504 answer "
      "(default: 0)",
  };
  EXPECT_EQ(Shown({"clarid", "help", "push"}), expected);
  EXPECT_EQ(Shown({"clarid", "push", "--help"}), expected);
}

TEST(Application, WatchHelpLineByLine) {
  const Lines expected{
      "NAME:",
      "   clarid watch - Shows each new message as it arrives",
      "",
      "USAGE:",
      "   clarid watch [command options] [-- program arguments...]",
      "",
      "DESCRIPTION:",
      "   needs a client token, not the app token; in the program's arguments {title},",
      "   {message}, {priority}, {id}, {appid} and {date} stand for the message's values",
      "   ({{ and }} for braces), each argument staying one argument, f.ex:",
      "      clarid watch --exec notify-send -- -- {title} {message}",
      "   (the second -- ends the options of notify-send: a title may begin with a dash)",
      "",
      "OPTIONS:",
      "   --url value                 Override the Clarid URL (or CLARID_URL)",
      "   --token value               The client token (or CLARID_CLIENT_TOKEN, else clientToken "
      "of the config)",
      "   --json                      Print each message as one line of JSON",
      "   --priority value, -p value  Show only messages of at least this priority (default: 0)",
      "   --app value                 Show only the messages of this app, 0 for all (default: 0)",
      "   --exec value                Run this program for each message (no shell)",
      "   --exec-timeout value        Stop the program after this many seconds (default: 30)",
      "   --state value               Keep the last message's id in this file, show what came "
      "since",
      "   --since value               Show first the messages since an id, 30m, 2h, 1d or all",
      "   --poll                      Show what --since or --state select, then exit",
  };
  EXPECT_EQ(Shown({"clarid", "help", "watch"}), expected);
  EXPECT_EQ(Shown({"clarid", "watch", "-h"}), expected);
}

TEST(Application, HelpOfCommandsWithoutOptions) {
  const std::vector<std::pair<std::string, Lines>> cases{
      {"init",
       {"NAME:", "   clarid init - Initializes the Clarid-CLI", "",
        "USAGE:", "   clarid init [arguments...]"}},
      {"v",
       {"NAME:", "   clarid version - Shows the version", "",
        "USAGE:", "   clarid version [arguments...]"}},
      {"config",
       {"NAME:", "   clarid config - Shows the config", "",
        "USAGE:", "   clarid config [arguments...]"}},
      {"help",
       {"NAME:", "   clarid help - Shows a list of commands or help for one command", "",
        "USAGE:", "   clarid help [command]"}},
  };
  for (const auto& [topic, expected] : cases) {
    EXPECT_EQ(Shown({"clarid", "help", topic}), expected) << topic;
  }
}

TEST(Application, CommandTableInOrder) {
  const cmdline::App app = ClaridApp();
  EXPECT_EQ(app.name, "Clarid");
  EXPECT_EQ(app.usage, "The official Clarid-CLI");
  EXPECT_EQ(app.version, "1.2.0");
  std::vector<std::pair<std::string, std::vector<std::string>>> names;
  for (const auto& command : app.commands) names.emplace_back(command.name, command.aliases);
  const decltype(names) expected{
      {"init", {}}, {"version", {"v"}}, {"config", {}}, {"push", {"p"}}, {"watch", {}}};
  EXPECT_EQ(names, expected);
  for (const auto& command : app.commands) EXPECT_TRUE(command.action) << command.name;
}

TEST(Application, PushOptionsTable) {
  const cmdline::Command push = command::Push();
  struct Row {
    std::string name, short_name;
    cmdline::OptionKind kind;
    bool operator==(const Row&) const = default;
  };
  std::vector<Row> rows;
  for (const auto& option : push.options)
    rows.push_back({option.name, option.short_name, option.kind});
  const std::vector<Row> expected{{"priority", "p", cmdline::OptionKind::kInteger},
                                  {"title", "t", cmdline::OptionKind::kText},
                                  {"token", "", cmdline::OptionKind::kText},
                                  {"url", "", cmdline::OptionKind::kText},
                                  {"quiet", "q", cmdline::OptionKind::kSwitch},
                                  {"retry", "", cmdline::OptionKind::kInteger}};
  EXPECT_TRUE(rows == expected);
  EXPECT_EQ(push.options.front().default_integer, 0);
  EXPECT_EQ(push.options.back().default_integer, 0);
}

TEST(Application, VersionPrinterShowsTheThreeStamps) {
  EXPECT_EQ(Version, "1.2.0");
  EXPECT_TRUE(std::regex_match(std::string(Commit), std::regex("[0-9a-f]{40}"))) << Commit;
  EXPECT_TRUE(std::regex_match(std::string(BuildDate),
                               std::regex("[0-9]{4}-[01][0-9]-[0-3][0-9]-[0-2][0-9]:[0-5][0-9]:"
                                          "[0-6][0-9]")))
      << BuildDate;
  const std::string stamps = "Version:   1.2.0\nCommit:    " + std::string(Commit) +
                             "\nBuildDate: " + std::string(BuildDate) + "\n";
  for (const char* word : {"version", "v", "--version", "-v"}) {
    testsupport::FakeWorld world;
    const cmdline::App app = ClaridApp();
    ASSERT_TRUE(cmdline::RunApp(app, world.io, {"clarid", word}).has_value());
    EXPECT_EQ(world.out.str(), stamps) << word;
  }
}

}  // namespace
}  // namespace clarid::cli
