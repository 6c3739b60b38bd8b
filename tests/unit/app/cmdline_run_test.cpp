/*
 * Runs RunApp on a small made-up application and checks where each command line leads: to a
 * command's action, a help screen, the version printer or an error. The recording actions of
 * ToolApp write what they saw into a list owned by the test, while output and exit status come
 * from a fake world. Expected screens are built by Screen from the same description, so the cases
 * pin which screen is chosen and not how it is laid out.
 */
#include "cmdline/run.hpp"

#include <gtest/gtest.h>

#include "cmdline/help.hpp"
#include "utils_fakes.hpp"

namespace clarid::cmdline {
namespace {

using Words = std::vector<std::string>;

// What an action saw when it ran.
struct Ran {
  // The name the action was registered under, so a call through the alias s is still recorded as
  // send.
  std::string command;
  Words args;
  std::string title;
  std::int64_t priority = 0;
  // Left empty in the expected runs, because the test compares it with the fixed word "tool"
  // instead.
  std::string program;
};

// The actions keep a reference to ran, so the list must outlive the returned App and all copies of
// its commands.
App ToolApp(std::vector<Ran>& ran) {
  const auto record = [&ran](std::string name) {
    // name is copied because the outer lambda's parameter is gone by the time the action runs; ran
    // stays a reference so that the record reaches the caller's list.
    return [&ran, name](Io&, const ParseContext& context) {
      // title and priority are read for init too, which declares neither and therefore records ""
      // and 0.
      ran.push_back({name, context.Args(), context.String("title"), context.Int("priority"),
                     context.Program()});
    };
  };
  Command init{.name = "init",
               .aliases = {},
               .usage = "Sets up",
               .args_usage = "",
               .description = "",
               .options = {},
               .action = record("init")};
  // ShowVersion leads to the version_printer below, so the command and the global switch both
  // print "stamps".
  Command version{.name = "version",
                  .aliases = {"v"},
                  .usage = "Shows the version",
                  .args_usage = "",
                  .description = "",
                  .options = {},
                  .action = ShowVersion};
  Command send{.name = "send",
               .aliases = {"s"},
               .usage = "Sends a message",
               .args_usage = "<text>",
               .description = "",
               .options = {IntegerOption("priority", "p", "Set the priority", 0),
                           TextOption("title", "t", "Set the title"),
                           SwitchOption("quiet", "q", "Say nothing")},
               .action = record("send")};
  return App{.name = "Tool",
             .usage = "A tool",
             .version = "9.9.9",
             .commands = {init, version, send},
             .version_printer = [](Io& io, const ParseContext&) { io.out << "stamps\n"; }};
}

// The screens the layer shows, built from the same description.
std::string Screen(std::string_view which) {
  // Only needed to build the app: no action runs here, so it stays empty.
  std::vector<Ran> unused;
  App app = ToolApp(unused);
  // ToolApp leaves help out, as an application would. The expected screens have to list it, and
  // Find("help") needs it to be there.
  app.commands.push_back(HelpCommand());
  if (which == "app") return AppHelp(app, "tool");
  // which must name a command of this app, as the result of Find is dereferenced at once.
  return CommandHelp(*app.Find(which), "tool");
}

// One command line and everything it may cause. The defaults mean success, a silent error stream
// and no recorded run, so a case that shows a screen also proves that no recording action ran.
struct DispatchCase {
  std::string name;
  Words argv;
  std::string out;
  std::string err = "";
  int status = 0;          // 0 and 1 as Run returns them, 3 through io.exit
  std::string error = "";  // the text of a returned error
  std::vector<Ran> ran = {};
};

class Dispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(Dispatch, RunsTheChosenStep) {
  const DispatchCase& c = GetParam();
  std::vector<Ran> ran;
  const App app = ToolApp(ran);
  testsupport::FakeWorld world;
  int status = -1;
  std::string error;
  // The fake exit throws instead of ending the process, so nothing after it in RunApp runs and the
  // status can still be checked.
  try {
    auto outcome = RunApp(app, world.io, c.argv);
    status = outcome ? 0 : 1;
    // Only a returned error has a text; after an exit the string stays empty and the message is
    // found in world.err.
    if (!outcome) error = outcome.error().Error();
  } catch (const testsupport::ExitStatus& exit) {
    status = exit.status;
  }
  EXPECT_EQ(world.out.str(), c.out);
  EXPECT_EQ(world.err.str(), c.err);
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(error, c.error);
  // The loop indexes both lists by the same i, so unequal lengths must stop the test first.
  ASSERT_EQ(ran.size(), c.ran.size());
  for (std::size_t i = 0; i < ran.size(); ++i) {
    EXPECT_EQ(ran[i].command, c.ran[i].command);
    EXPECT_EQ(ran[i].args, c.ran[i].args);
    EXPECT_EQ(ran[i].title, c.ran[i].title);
    EXPECT_EQ(ran[i].priority, c.ran[i].priority);
    EXPECT_EQ(ran[i].program, "tool");
  }
}

// Follows "Incorrect Usage: " for a command's options but "Incorrect Usage. " for global ones; the
// returned error is this text alone.
const std::string kUndefined = "flag provided but not defined: -bogus";

// A global -h or -v wins over the command behind it, which then does not run. "s A -t T -p 0x10 B"
// runs send with title T, priority 16 and the words B, A, since A moves behind the rest.
// "-h=false" counts as no help, so init runs. Bad options return an error after showing the screen
// on the output, while an unknown command or topic writes only to the error stream and exits with
// 3.
INSTANTIATE_TEST_SUITE_P(
    Run, Dispatch,
    ::testing::Values(
        DispatchCase{.name = "no_words", .argv = {"tool"}, .out = Screen("app")},
        DispatchCase{.name = "global_help", .argv = {"tool", "--help"}, .out = Screen("app")},
        DispatchCase{.name = "global_help_before_command",
                     .argv = {"tool", "-h", "send", "x"},
                     .out = Screen("app")},
        DispatchCase{.name = "global_version", .argv = {"tool", "-v"}, .out = "stamps\n"},
        DispatchCase{.name = "global_version_before_command",
                     .argv = {"tool", "--version", "send", "x"},
                     .out = "stamps\n"},
        DispatchCase{.name = "version_command", .argv = {"tool", "version"}, .out = "stamps\n"},
        DispatchCase{.name = "version_alias", .argv = {"tool", "v", "x"}, .out = "stamps\n"},
        DispatchCase{.name = "command_with_words",
                     .argv = {"tool", "send", "A", "B", "-t", "T"},
                     .out = "",
                     .ran = {{"send", {"A", "B"}, "T", 0, ""}}},
        DispatchCase{.name = "alias_with_options_between",
                     .argv = {"tool", "s", "A", "-t", "T", "-p", "0x10", "B"},
                     .out = "",
                     .ran = {{"send", {"B", "A"}, "T", 16, ""}}},
        DispatchCase{.name = "global_terminator",
                     .argv = {"tool", "--", "send", "x"},
                     .out = "",
                     .ran = {{"send", {"x"}, "", 0, ""}}},
        DispatchCase{.name = "command_without_options",
                     .argv = {"tool", "init", "extra"},
                     .out = "",
                     .ran = {{"init", {"extra"}, "", 0, ""}}},
        DispatchCase{
            .name = "help_switch", .argv = {"tool", "send", "--help"}, .out = Screen("send")},
        DispatchCase{.name = "help_switch_after_words",
                     .argv = {"tool", "s", "x", "-h"},
                     .out = Screen("send")},
        DispatchCase{.name = "help_switch_off",
                     .argv = {"tool", "init", "-h=false"},
                     .out = "",
                     .ran = {{"init", {}, "", 0, ""}}},
        DispatchCase{
            .name = "help_command", .argv = {"tool", "help", "send"}, .out = Screen("send")},
        DispatchCase{
            .name = "help_alias_on_alias", .argv = {"tool", "h", "s"}, .out = Screen("send")},
        DispatchCase{.name = "help_alone", .argv = {"tool", "help"}, .out = Screen("app")},
        DispatchCase{.name = "help_on_help", .argv = {"tool", "help", "h"}, .out = Screen("help")},
        DispatchCase{
            .name = "program_path", .argv = {"/opt/bin/tool", "help"}, .out = Screen("app")},
        DispatchCase{.name = "command_option_error",
                     .argv = {"tool", "send", "--bogus", "x"},
                     .out = "Incorrect Usage: " + kUndefined + "\n\n" + Screen("send"),
                     .status = 1,
                     .error = kUndefined},
        DispatchCase{.name = "help_command_option_error",
                     .argv = {"tool", "help", "--bogus"},
                     .out = "Incorrect Usage: " + kUndefined + "\n\n" + Screen("help"),
                     .status = 1,
                     .error = kUndefined},
        DispatchCase{.name = "global_option_error",
                     .argv = {"tool", "--bogus", "send"},
                     .out = "Incorrect Usage. " + kUndefined + "\n\n" + Screen("app"),
                     .status = 1,
                     .error = kUndefined},
        DispatchCase{.name = "unknown_command",
                     .argv = {"tool", "foo", "-t", "x"},
                     .out = "",
                     .err = "No help topic for 'foo'\n",
                     .status = 3},
        DispatchCase{.name = "names_match_case",
                     .argv = {"tool", "Send"},
                     .out = "",
                     .err = "No help topic for 'Send'\n",
                     .status = 3},
        DispatchCase{.name = "help_on_unknown",
                     .argv = {"tool", "help", "foo"},
                     .out = "",
                     .err = "No help topic for 'foo'\n",
                     .status = 3}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace clarid::cmdline
