/*
 * Checks the complete text of one command's help screen, built from a hand-made Command without
 * running an application.
 */
#include "cmdline/help.hpp"

#include <gtest/gtest.h>

namespace clarid::cmdline {
namespace {

// The longest label, "--retries value, -r value", has 25 characters, so every text starts 27
// columns after the indent and "-x" is followed by 25 blanks. The integer default -3 is shown, the
// text default "/tmp" is not, and a one-letter name gets a single dash.
TEST(Help, ColumnsAlignOnTheLongestNameWithTwoBlanks) {
  const Command command{
      .name = "sync",
      .aliases = {"s"},
      .usage = "Copies files",
      .args_usage = "",
      .description = "first line\n  indented line",
      .options = {SwitchOption("x", "", "one letter"),
                  IntegerOption("retries", "r", "How often", -3),
                  TextOption("target-folder", "", "Where to", "/tmp")},
      .action = {},
  };
  EXPECT_EQ(CommandHelp(command, "tool"),
            "NAME:\n"
            "   tool sync - Copies files\n"
            "\n"
            "USAGE:\n"
            "   tool sync [command options] [arguments...]\n"
            "\n"
            "DESCRIPTION:\n"
            "   first line\n"
            "     indented line\n"
            "\n"
            "OPTIONS:\n"
            "   -x                         one letter\n"
            "   --retries value, -r value  How often (default: -3)\n"
            "   --target-folder value      Where to\n");
}

}  // namespace
}  // namespace clarid::cmdline
