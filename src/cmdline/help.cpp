/*
 * Builds the help screens as strings and prints nothing itself. AppHelp and CommandHelp write
 * headed sections one after another, and CommandHelp passes a command that has verbs on to
 * nounHelp. Options become rows through OptionNames and OptionUsage, and appendTable lines up the
 * finished rows, so a list has to be gathered in full before it is written.
 */
#include "cmdline/help.hpp"

#include <algorithm>

#include "cmdline/values.hpp"

namespace clarid::cmdline {

namespace {

using Row = std::pair<std::string, std::string>;

// Rows as two aligned columns, at least two blanks between them.
void appendTable(std::string& out, const std::vector<Row>& rows, std::string_view indent) {
  // The widest first cell fixes the column, so all rows are measured before one is written. With
  // first cells of 4 and 9 bytes, the short one is followed by 7 blanks and the long one by 2.
  std::size_t width = 0;
  for (const Row& row : rows) width = std::max(width, row.first.size());
  for (const Row& row : rows) {
    out += indent;
    out += row.first;
    out.append(width - row.first.size() + 2, ' ');
    out += row.second;
    out += '\n';
  }
}

std::vector<Row> optionRows(const std::vector<Option>& options) {
  std::vector<Row> rows;
  for (const Option& option : options) rows.emplace_back(OptionNames(option), OptionUsage(option));
  return rows;
}

// Each line of a possibly multi-line text, indented.
void appendIndented(std::string& out, std::string_view text, std::string_view indent) {
  // The line feed is looked for after the indent is due, so an empty text still gives one indented
  // line, and a text ending in a line feed gives a last line with the indent alone.
  while (true) {
    const auto end = text.find('\n');
    out += indent;
    out += text.substr(0, end);
    out += '\n';
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

// A noun's screen: its verbs, as the application's screen lists its commands.
std::string nounHelp(const Command& noun, const std::string& invocation) {
  std::string out = "NAME:\n   " + invocation + " - " + noun.usage + "\n\n";
  out += "USAGE:\n   " + invocation + " command [command options] [arguments...]\n";
  if (!noun.description.empty()) {
    out += "\nDESCRIPTION:\n";
    appendIndented(out, noun.description, "   ");
  }
  out += "\nCOMMANDS:\n";
  std::vector<Row> verbs;
  for (const Command& verb : noun.verbs()) {
    // The blank belongs to the arguments: a verb without them must not carry a trailing blank into
    // the measured width.
    verbs.emplace_back(verb.name + (verb.args_usage.empty() ? "" : " " + verb.args_usage),
                       verb.usage);
  }
  appendTable(out, verbs, "     ");
  out += "\n'" + invocation + " command --help' shows a command's options.\n";
  return out;
}

}  // namespace

const std::vector<Option>& GlobalOptions() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for the parser and the help screen alike.
  static const std::vector<Option> options{SwitchOption("help", "h", "show help"),
                                           SwitchOption("version", "v", "print the version")};
  return options;
}

std::string OptionNames(const Option& option) {
  std::vector<std::string> names;
  for (const std::string& name : NamesOf(option)) {
    // The length of the name alone picks the dashes: the switch `help`/`h` comes out as "--help,
    // -h", with no " value" because a switch takes none.
    std::string shown = (name.size() == 1 ? "-" : "--") + name;
    if (option.kind != OptionKind::kSwitch) shown += " value";
    names.push_back(std::move(shown));
  }
  return JoinWords(names, ", ");
}

std::string OptionUsage(const Option& option) {
  // Only integer options show a default, and 0 counts as one: it prints "(default: 0)" unless
  // shows_default is off. A text option's default is left out.
  if (option.kind == OptionKind::kInteger && option.shows_default) {
    return option.usage + " (default: " + std::to_string(option.default_integer) + ")";
  }
  return option.usage;
}

std::string AppHelp(const App& app, std::string_view program) {
  std::string out = "NAME:\n   " + app.name + " - " + app.usage + "\n\n";
  out += "USAGE:\n   " + std::string(program) +
         " [global options] command [command options] [arguments...]\n\n";
  out += "VERSION:\n   " + app.version + "\n\n";
  out += "COMMANDS:\n";
  std::vector<Row> commands;
  for (const Command& command : app.commands) {
    // The name stands before its aliases, so the help command is listed as "help, h".
    std::vector<std::string> names{command.name};
    names.insert(names.end(), command.aliases.begin(), command.aliases.end());
    commands.emplace_back(JoinWords(names, ", "), command.usage);
  }
  appendTable(out, commands, "     ");
  out += "\nGLOBAL OPTIONS:\n";
  appendTable(out, optionRows(GlobalOptions()), "   ");
  return out;
}

std::string CommandHelp(const Command& command, std::string_view program) {
  // For a verb the caller puts the noun into `program`: "clarid app" and the verb "create" give
  // "clarid app create".
  const std::string invocation = std::string(program) + " " + command.name;
  if (command.IsNoun()) return nounHelp(command, invocation);
  std::string out = "NAME:\n   " + invocation + " - " + command.usage + "\n\n";
  out += "USAGE:\n   " + invocation;
  // Only the command's own options count here. The help switch is added when parsing, so a command
  // that declares nothing shows neither this hint nor an OPTIONS section.
  if (!command.options.empty()) out += " [command options]";
  out += " " + (command.args_usage.empty() ? std::string("[arguments...]") : command.args_usage);
  out += "\n";
  if (!command.description.empty()) {
    out += "\nDESCRIPTION:\n";
    appendIndented(out, command.description, "   ");
  }
  if (!command.options.empty()) {
    out += "\nOPTIONS:\n";
    appendTable(out, optionRows(command.options), "   ");
  }
  return out;
}

}  // namespace clarid::cmdline
