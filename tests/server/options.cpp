/*
 * Turns the command line into ServerOptions, or into the text of the first thing wrong with it.
 * The words are read from left to right, each flag taking the next word as its value except
 * --stdin-lifetime, which stands alone. Flags about the first requests go to ParseFaultFlag, the
 * others are matched here, and numeric values pass through one range check. A repeated flag
 * matched here overwrites its earlier value, while --status-for gathers one entry per path. main
 * answers --help itself when it comes first, and prints the usage after an error.
 */
#include "options.hpp"

#include <charconv>

namespace clarid::testserver {

// A const at namespace scope is local to its file by default; the extern declaration in
// options.hpp, included above, is what lets main.cpp link to it.
const char* const kUsage =
    "usage: clarid-testserver [flags]\n"
    "  --host 127.0.0.1|::1      address to listen on (default 127.0.0.1)\n"
    "  --port N                  port to listen on (default: a free one)\n"
    "  --user NAME --pass PASS   the first user, an administrator (default admin/admin)\n"
    "  --app-token TOKEN         token of the first application (default: random)\n"
    "  --version V --commit C --build-date D   what GET /version answers\n"
    "  --delay-ms N              wait N milliseconds before every answer\n"
    "  --status CODE             answer every request with CODE and an Error body\n"
    "  --status-for PATH=CODE    answer requests to PATH with CODE (repeatable)\n"
    "  --drop-first K            read the first K requests and close without an answer\n"
    "  --fail-first K            answer the next K requests with --fail-status CODE\n"
    "                            (default 503) and --retry-after VALUE when given\n"
    "  --stdin-lifetime          stop when standard input closes\n"
    "  --client-token TOKEN      a client with this token exists from the start\n"
    "  --ping-ms N               ping every stream connection every N ms (default 30000)\n"
    "  --drop-streams-after K    close all stream connections abruptly after every K-th\n"
    "                            message sent to them\n"
    "Prints \"listening HOST:PORT token TOKEN\" as its first line, followed by\n"
    "\" client CLIENTTOKEN\" when --client-token is given; stops on SIGTERM/SIGINT.\n"
    "Answers every route of the API, in memory. GET /version takes no credentials;\n"
    "POST /message an application's token; GET /message that too, or a client's token or\n"
    "a user's basic credentials; GET /stream (WebSocket) a client's token; every other\n"
    "route a client's token or basic credentials, and /user, /user/{id} only an\n"
    "administrator's (403 for others). Each user sees only their own applications,\n"
    "clients and messages. Errors come as {\"error\",\"errorCode\",\"errorDescription\"}.\n"
    "GET /_requests lists every request received so far; DELETE /_requests forgets them.\n";

namespace {

// Reads a whole decimal number within min and max, both included. The flag is passed only to name
// it in the error, as in "--port: not a number from 0 to 65535: 70000".
std::expected<long, std::string> number(const std::string& flag, const std::string& text, long min,
                                        long max) {
  long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Comparing `end` with the end of the text refuses trailing characters, as in "12x". Empty text,
  // a leading space or plus sign, and a value too large for long already come back as an error in
  // `ec`.
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    return std::unexpected(flag + ": not a number from " + std::to_string(min) + " to " +
                           std::to_string(max) + ": " + text);
  }
  return value;
}

}  // namespace

std::expected<ServerOptions, std::string> ParseServerOptions(const std::vector<std::string>& args) {
  ServerOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    // Must come before the check for a missing value, since this flag may rightly be the last
    // word.
    if (flag == "--stdin-lifetime") {
      options.stdin_lifetime = true;
      continue;
    }
    // At the last word a misspelt flag and a known flag without its value look the same here, so
    // the message names both.
    if (i + 1 == args.size()) return std::unexpected(flag + ": unknown flag or missing value");
    // Advances past the value, which is taken as it stands even if it looks like a flag: "--user
    // --pass" makes the user name "--pass".
    const std::string& value = args[++i];
    // Three outcomes: nullopt means the flag is not a fault flag and the chain below tries it,
    // empty text means it was stored in `faults`, and other text is the error.
    if (auto fault = ParseFaultFlag(flag, value, options.settings.faults)) {
      if (!fault->empty()) return std::unexpected(*fault);
      continue;
    }
    if (flag == "--host") {
      // Compared as text, so other spellings such as "localhost" are refused too.
      if (value != "127.0.0.1" && value != "::1") {
        return std::unexpected("--host: only 127.0.0.1 or ::1, not " + value);
      }
      options.host = value;
    } else if (flag == "--port") {
      // Zero is allowed and leaves the choice to the system; main prints the port actually bound.
      // The upper bound keeps the cast to unsigned short from losing anything.
      auto port = number(flag, value, 0, 65535);
      if (!port) return std::unexpected(port.error());
      options.port = static_cast<unsigned short>(*port);
    } else if (flag == "--user") {
      options.settings.user = value;
    } else if (flag == "--pass") {
      options.settings.pass = value;
    } else if (flag == "--app-token") {
      options.settings.app_token = value;
    } else if (flag == "--client-token") {
      if (value.empty()) return std::unexpected("--client-token: must not be empty");
      options.settings.client_token = value;
    } else if (flag == "--ping-ms") {
      auto ping = number(flag, value, 1, 600000);
      if (!ping) return std::unexpected(ping.error());
      options.ping_interval = std::chrono::milliseconds(*ping);
    } else if (flag == "--drop-streams-after") {
      // Zero is refused here because in the options it means that streams are never dropped;
      // leaving the flag out gives that.
      auto count = number(flag, value, 1, 1000000000);
      if (!count) return std::unexpected(count.error());
      options.drop_streams_after = static_cast<std::uint64_t>(*count);
    } else if (flag == "--version") {
      options.settings.version = value;
    } else if (flag == "--commit") {
      options.settings.commit = value;
    } else if (flag == "--build-date") {
      options.settings.build_date = value;
    } else if (flag == "--delay-ms") {
      auto delay = number(flag, value, 0, 600000);
      if (!delay) return std::unexpected(delay.error());
      options.delay = std::chrono::milliseconds(*delay);
    } else if (flag == "--status") {
      auto status = number(flag, value, 100, 599);
      if (!status) return std::unexpected(status.error());
      options.settings.status_for_all = static_cast<int>(*status);
    } else if (flag == "--status-for") {
      // Splits at the last '=', so the path may contain one itself: "/message?limit=2=503" gives
      // the path "/message?limit=2" and the code 503.
      auto eq = value.rfind('=');
      if (eq == std::string::npos || eq == 0 || value[0] != '/') {
        return std::unexpected("--status-for: expected PATH=CODE, not " + value);
      }
      // With nothing after the '=', the empty text fails the number check, so a path without a
      // code is an error.
      auto status = number(flag, value.substr(eq + 1), 100, 599);
      if (!status) return std::unexpected(status.error());
      options.settings.status_for_path[value.substr(0, eq)] = static_cast<int>(*status);
    } else {
      return std::unexpected(flag + ": unknown flag");
    }
  }
  return options;
}

}  // namespace clarid::testserver
