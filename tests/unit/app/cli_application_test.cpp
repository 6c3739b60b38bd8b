/*
 * Runs the application built by ClaridApp in process against a fake world and compares its help
 * screens, version stamps and usage errors with literal text. The screen tests go through Shown,
 * which demands a successful run with nothing on standard error and hands the output to
 * SplitLines, so a mismatch shows up as a differing line. Other tests read the command and option
 * tables directly, which ties the order on the screens to the order in the tables. Runs that must
 * fail call RunApp themselves, because Shown would report them. Each run has a world of its own,
 * so no output carries over from one to the next.
 */
#include "cli/application.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "cmdline/run.hpp"
#include "utils_fakes.hpp"

namespace clarid::cli {
namespace {

using Lines = std::vector<std::string>;

// Splits at line feeds and drops them: "a\n\nb\n" gives "a", "" and "b", so blank lines count.
// Empty text gives no lines and passes the check at the end.
Lines SplitLines(const std::string& text) {
  Lines lines;
  std::size_t start = 0;
  // After the loop, start is just past the last line feed. For "a\nb" that is 2 while the size is
  // 3: "b" is not in the result, and the check below reports it.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  // EXPECT rather than ASSERT, because a fatal check returns without a value and so cannot stand
  // in a function that returns one.
  EXPECT_EQ(start, text.size()) << "the screen must end with a line feed";
  return lines;
}

// Takes the whole command line, the program's name first. The checks inside do not stop the test:
// the lines are returned even after a failure, so the caller's comparison still shows what was
// printed.
Lines Shown(std::vector<std::string> argv) {
  testsupport::FakeWorld world;
  const cmdline::App app = ClaridApp();
  auto outcome = cmdline::RunApp(app, world.io, argv);
  EXPECT_TRUE(outcome.has_value());
  EXPECT_EQ(world.err.str(), "");
  return SplitLines(world.out.str());
}

TEST(Application, HelpScreenLineByLine) {
  // The last command, help, is not in the table that ClaridApp returns (see CommandTableInOrder):
  // the screen adds it. Descriptions start two blanks after the longest name, "version, v", so a
  // longer name would move the whole column.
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
      "     app         Lists, creates, changes and deletes applications (the senders of messages)",
      "     client      Lists, creates, renames and deletes clients (the receivers of messages)",
      "     message     Lists and deletes the stored messages",
      "     user        Lists, creates, changes and deletes users; sets your password",
      "     server      Shows what the server says of itself",
      "     help, h     Shows a list of commands or help for one command",
      "",
      "GLOBAL OPTIONS:",
      "   --help, -h     show help",
      "   --version, -v  print the version",
  };
  // No words after the program's name show the help and count as success. The path in front of the
  // name must not reach the USAGE line.
  EXPECT_EQ(Shown({"/usr/bin/clarid"}), expected);
}

TEST(Application, PushHelpLineByLine) {
  // The entry for --retry is two literals that the compiler joins into one line of the screen; a
  // comma between them would make it two and fail the comparison. The number options end with
  // their default in brackets, the text options and switches do not.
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
      "   --retry value               Times to retry a failed connection or a 408/429/502/503/504 answer "
      "(default: 0)",
      "   --extras value              Send this JSON object as the message's extras",
      "   --extras-file value         Send the JSON object in this file as the extras",
      "   --json                      Print the created message as JSON, with its id",
  };
  EXPECT_EQ(Shown({"clarid", "help", "push"}), expected);
  // Asking for help must win over the command itself: the screen has to be the whole output, with
  // no push attempted for want of a message.
  EXPECT_EQ(Shown({"clarid", "push", "--help"}), expected);
}

TEST(Application, WatchHelpLineByLine) {
  // The entries for --token and --state are again two joined literals for one line. The braces are
  // plain text on this screen: {title} and {{ must come out as written, with nothing put in their
  // place.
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
  // The short -h has to work after a command as well, not just as a global option.
  EXPECT_EQ(Shown({"clarid", "watch", "-h"}), expected);
}

TEST(Application, HelpOfCommandsWithoutOptions) {
  // Without options a screen has no OPTIONS section, and its USAGE line leaves out "[command
  // options]". The topic "v" is an alias, yet the screen is headed by the full name, version. The
  // help command has a usage text of its own, "[command]", where the others show "[arguments...]".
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

// The order is part of what is tested: the help screen lists the commands in this order, so moving
// one here means changing HelpScreenLineByLine as well.
TEST(Application, CommandTableInOrder) {
  const cmdline::App app = ClaridApp();
  EXPECT_EQ(app.name, "Clarid");
  EXPECT_EQ(app.usage, "The official Clarid-CLI");
  EXPECT_EQ(app.version, "1.2.0");
  std::vector<std::pair<std::string, std::vector<std::string>>> names;
  for (const auto& command : app.commands) names.emplace_back(command.name, command.aliases);
  // Aliases are compared along with the names, so an alias added to a command must be entered here
  // too.
  const decltype(names) expected{{"init", {}},  {"version", {"v"}}, {"config", {}}, {"push", {"p"}},
                                 {"watch", {}}, {"app", {}},        {"client", {}}, {"message", {}},
                                 {"user", {}},  {"server", {}}};
  EXPECT_EQ(names, expected);
  // A command runs its action; a noun's verbs run theirs.
  for (const auto& command : app.commands) {
    // A command has either an action or verbs, not both. For push both sides are true; for app, a
    // noun, both are false.
    EXPECT_EQ(static_cast<bool>(command.action), !command.IsNoun()) << command.name;
    // Verbs are asked for on nouns alone; a plain command has been checked fully by now.
    if (!command.IsNoun()) continue;
    for (const auto& verb : command.verbs()) {
      EXPECT_TRUE(verb.action) << command.name << " " << verb.name;
    }
  }
}

TEST(Application, PushOptionsTable) {
  const cmdline::Command push = command::Push();
  // Holds the three fields of an option that the table compares. The defaulted comparison is what
  // lets the two vectors be compared as a whole, order included.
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
                                  {"retry", "", cmdline::OptionKind::kInteger},
                                  {"extras", "", cmdline::OptionKind::kText},
                                  {"extras-file", "", cmdline::OptionKind::kText},
                                  {"json", "", cmdline::OptionKind::kSwitch}};
  EXPECT_TRUE(rows == expected);
  EXPECT_EQ(push.options.front().default_integer, 0);
  // Index 5 rests on the order checked above: priority 0, title 1, token 2, url 3, quiet 4, retry
  // 5. An option put in before --retry moves it.
  EXPECT_EQ(push.options[5].default_integer, 0);  // --retry
}

TEST(Application, VersionPrinterShowsTheThreeStamps) {
  EXPECT_EQ(Version, "1.2.0");
  // The commit and the build date change from build to build, so just their form is checked.
  // regex_match must cover the whole string: exactly 40 lower-case hex digits, with no blank or
  // line feed around them.
  EXPECT_TRUE(std::regex_match(std::string(Commit), std::regex("[0-9a-f]{40}"))) << Commit;
  // Year, month and day are followed by the time after another dash, not a blank or a T. The
  // pattern checks digits, not the calendar: a month 19 would pass.
  EXPECT_TRUE(std::regex_match(std::string(BuildDate),
                               std::regex("[0-9]{4}-[01][0-9]-[0-3][0-9]-[0-2][0-9]:[0-5][0-9]:"
                                          "[0-6][0-9]")))
      << BuildDate;
  // The labels are padded to 11 characters so that the values line up: "Version:" has 8 and takes
  // three blanks, "BuildDate:" has 10 and takes one.
  const std::string stamps = "Version:   1.2.0\nCommit:    " + std::string(Commit) +
                             "\nBuildDate: " + std::string(BuildDate) + "\n";
  for (const char* word : {"version", "v", "--version", "-v"}) {
    // A new world for each word, since the output is compared whole and would otherwise hold the
    // earlier stamps as well.
    testsupport::FakeWorld world;
    const cmdline::App app = ClaridApp();
    ASSERT_TRUE(cmdline::RunApp(app, world.io, {"clarid", word}).has_value());
    EXPECT_EQ(world.out.str(), stamps) << word;
  }
}

}  // namespace
}  // namespace clarid::cli

namespace clarid::cli {
namespace {

// A noun shows its verbs when given none (or a help word), a verb its own screen however
// it is asked for, and a word that names no verb is a usage error with status 1.
TEST(Application, NounsAndTheirVerbs) {
  // The verbs are listed with their arguments, so "delete ID" sets the column: 9 characters and
  // two blanks, which puts seven blanks after "list".
  const Lines noun{
      "NAME:",
      "   clarid message - Lists and deletes the stored messages",
      "",
      "USAGE:",
      "   clarid message command [command options] [arguments...]",
      "",
      "COMMANDS:",
      "     list       Lists the messages, newest first",
      "     delete ID  Deletes a message, an application's or all",
      "",
      "'clarid message command --help' shows a command's options.",
  };
  for (const Lines& words : {Lines{"clarid", "message"}, Lines{"clarid", "message", "--help"},
                             Lines{"clarid", "help", "message"}}) {
    EXPECT_EQ(Shown(words), noun) << words.back();
  }
  const Lines verb = Shown({"clarid", "message", "delete", "--help"});
  ASSERT_GE(verb.size(), 5u);
  EXPECT_EQ(verb[1], "   clarid message delete - Deletes a message, an application's or all");
  EXPECT_EQ(verb[4], "   clarid message delete [command options] ID");
  EXPECT_EQ(Shown({"clarid", "help", "message", "delete"}), verb);
  // A number sent only when given shows no default.
  const Lines list = Shown({"clarid", "message", "list", "-h"});
  // The whole line has to match, so a "(default: 0)" after the text would fail it. The 100 in
  // brackets belongs to the option's own description.
  EXPECT_NE(std::find(list.begin(), list.end(),
                      "   --limit value  At most this many messages a page (server: 100)"),
            list.end());

  testsupport::FakeWorld world;
  const auto outcome = cmdline::RunApp(ClaridApp(), world.io, {"clarid", "message", "show"});
  // Reading the error of a run that succeeded would be invalid, so the test stops here first.
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().Error(), "unknown command 'show' of message");
  // A usage error goes to standard output, followed by a blank line and a help screen. The prefix
  // match ends at "NAME:", leaving the rest of that screen open.
  EXPECT_EQ(world.out.str().rfind("Incorrect Usage: unknown command 'show' of message\n\nNAME:", 0),
            0u);
  testsupport::FakeWorld option_first;
  // The word right after the noun is taken as the verb even when it begins with a dash, except for
  // a help word. "--json" is therefore reported as an unknown command, with a hint about the order
  // that "show" does not get.
  const auto early =
      cmdline::RunApp(ClaridApp(), option_first.io, {"clarid", "message", "--json", "list"});
  ASSERT_FALSE(early.has_value());
  EXPECT_EQ(early.error().Error(),
            "unknown command '--json' of message (the command comes first, its options after it)");
}

}  // namespace
}  // namespace clarid::cli
