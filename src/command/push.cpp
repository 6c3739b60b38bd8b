#include "command/push.hpp"

#include "utils/exitwith.hpp"

namespace clarid::command {

namespace {
void doPush(Io& io, const cmdline::ParseContext&) { Exit1With(io, "not built yet"); }
}  // namespace

cmdline::Command Push() {
  return cmdline::Command{
      .name = "push",
      .aliases = {"p"},
      .usage = "Pushes a message",
      .args_usage = "<message-text>",
      .description = "the message can also provided in stdin f.ex:\n"
                     "   echo my text | clarid push",
      .options =
          {
              cmdline::IntegerOption("priority", "p", "Set the priority", 0),
              cmdline::TextOption("title", "t", "Set the title (empty for app name)"),
              cmdline::TextOption("token", "", "Override the app token"),
              cmdline::TextOption("url", "", "Override the Clarid URL"),
              cmdline::SwitchOption("quiet", "q", "Do not output anything (on success)"),
          },
      .action = doPush,
  };
}

}  // namespace clarid::command
