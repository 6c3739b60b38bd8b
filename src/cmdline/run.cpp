/*
 * Takes the argument vector to a command's action in stages. RunApp parses the global options,
 * finds the command named by the next word and gives the remaining words to runCommand. A command
 * with verbs goes through runNoun, which picks the verb and calls runCommand again with the noun
 * added to the program text. A misused option or verb prints the problem above the fitting screen
 * and returns the error.
 */
#include "cmdline/run.hpp"

#include "cmdline/help.hpp"
#include "cmdline/parser.hpp"

namespace clarid::cmdline {

namespace {

void show(Io& io, const std::string& text) {
  io.out << text;
  io.out.flush();
}

// Serves both as the action of the help command and as RunApp's fallback when no command was
// found. The context must carry an application, as the ones built in this file do.
void showHelpTopic(Io& io, const ParseContext& context) {
  const App& app = *context.Application();
  if (context.Args().empty()) {
    show(io, AppHelp(app, context.Program()));
    return;
  }
  const std::string& topic = context.Args().front();
  if (const Command* command = app.Find(topic)) {
    // `help app create` shows the verb's screen.
    const std::optional<Command> verb =
        context.Args().size() > 1 ? command->FindVerb(context.Args()[1]) : std::nullopt;
    // A second word that names no verb falls back to the screen of the command itself.
    if (verb) {
      show(io, CommandHelp(*verb, context.Program() + " " + command->name));
    } else {
      show(io, CommandHelp(*command, context.Program()));
    }
    return;
  }
  io.err << "No help topic for '" << topic << "'\n";
  io.err.flush();
  io.exit(3);
}

// "/usr/bin/clarid" gives "clarid"; a path without a slash is kept whole.
std::string fileNameOf(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Declared ahead because runNoun and runCommand call each other.
Status runCommand(const App& app, const Command& command, Io& io, const std::string& program,
                  const std::vector<std::string>& words);

// The first word picks the verb, which parses the rest; no word, or a help word, shows
// the noun's screen with its verbs.
Status runNoun(const App& app, const Command& noun, Io& io, const std::string& program,
               const std::vector<std::string>& words) {
  // Tested before the verbs are searched, so a verb called "help" could not be reached.
  if (words.empty() || words.front() == "help" || words.front() == "--help" ||
      words.front() == "-h") {
    show(io, CommandHelp(noun, program));
    return {};
  }
  const std::optional<Command> verb = noun.FindVerb(words.front());
  if (!verb) {
    std::string problem = "unknown command '" + words.front() + "' of " + noun.name;
    // A noun's words arrive unparsed, so an option placed before the verb ends up here as an
    // unknown command; the hint explains the order.
    if (words.front().starts_with('-'))
      problem += " (the command comes first, its options after it)";
    show(io, "Incorrect Usage: " + problem + "\n\n" + CommandHelp(noun, program));
    return Fail(problem);
  }
  return runCommand(app, *verb, io, program + " " + noun.name, {words.begin() + 1, words.end()});
}

Status runCommand(const App& app, const Command& command, Io& io, const std::string& program,
                  const std::vector<std::string>& words) {
  if (command.IsNoun()) return runNoun(app, command, io, program, words);
  auto parsed = ParseCommandWords(command.options, words);
  if (!parsed) {
    show(io, "Incorrect Usage: " + parsed.error().Error() + "\n\n" + CommandHelp(command, program));
    return Fail(parsed.error());
  }
  // Reached only after a successful parse: a wrong option is reported even when --help stands
  // beside it.
  if (parsed->values.Switch(HelpSwitch().name)) {
    show(io, CommandHelp(command, program));
    return {};
  }
  // The values are moved out here, so the help switch has to be read before. The context points to
  // `app` and must not outlive it.
  const ParseContext context(std::move(parsed->values), std::move(parsed->args), &app, program);
  // The action's outcome is not looked at: once it returns, the command counts as a success, and
  // so does a command without an action.
  if (command.action) command.action(io, context);
  return {};
}

}  // namespace

Command HelpCommand() {
  return Command{
      .name = "help",
      .aliases = {"h"},
      .usage = "Shows a list of commands or help for one command",
      .args_usage = "[command]",
      .description = "",
      .options = {},
      .action = showHelpTopic,
  };
}

Status RunApp(const App& described, Io& io, const std::vector<std::string>& argv) {
  // A copy, so that the help command can be added without touching the caller's application. It is
  // added before the first lookup, which lets help be found and listed like the others.
  App app = described;
  app.commands.push_back(HelpCommand());
  const std::string program = argv.empty() ? app.name : fileNameOf(argv.front());
  // An empty vector has no program path to skip, and stepping past its end would be undefined.
  const std::vector<std::string> words(argv.empty() ? argv.end() : argv.begin() + 1, argv.end());

  auto global = ParseOptions(GlobalOptions(), words);
  if (!global) {
    show(io, "Incorrect Usage. " + global.error().Error() + "\n\n" + AppHelp(app, program));
    return Fail(global.error());
  }
  // Help is tested first, so it wins when both global switches are given.
  if (global->values.Switch("help")) {
    show(io, AppHelp(app, program));
    return {};
  }
  std::vector<std::string>& rest = global->args;
  if (global->values.Switch("version")) {
    ShowVersion(io, ParseContext(std::move(global->values), rest, &app, program));
    return {};
  }
  const Command* command = rest.empty() ? nullptr : app.Find(rest.front());
  // Without a word this shows the application's screen. With an unknown one, `clarid nope` looks
  // up the topic "nope", and the process ends with status 3.
  if (command == nullptr) {
    showHelpTopic(io, ParseContext(std::move(global->values), rest, &app, program));
    return {};
  }
  return runCommand(app, *command, io, program, {rest.begin() + 1, rest.end()});
}

}  // namespace clarid::cmdline
