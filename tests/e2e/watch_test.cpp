// `clarid watch` as a user runs it against the loopback test server: the lines and the
// JSON form of pushed messages, the filters, the program run per message, the catch-up
// after the server drops the stream, and how it ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "harness/process.hpp"
#include "harness/temp_dir.hpp"
#include "support/scripted_server.hpp"
#include "support/test_authority.hpp"
#include "support/test_server.hpp"

namespace clarid::e2e {
namespace {

using namespace std::chrono_literals;
using clarid::testsupport::TestServer;

// The token `watch` subscribes with. It is apart from the server's own Token(), which the pushes
// use.
constexpr std::string_view kClientToken = "CwatchTestTok01";

// Adds the client token after the caller's flags, so each server started here accepts kClientToken
// whatever else a test asks of it.
TestServer startServer(std::vector<std::string> flags = {}) {
  flags.insert(flags.end(), {"--client-token", std::string(kClientToken)});
  return TestServer(flags);
}

// TZ is fixed so that the watcher's time zone does not depend on the machine that runs the tests.
std::map<std::string, std::string> watchEnvironment() {
  auto env = BasicEnvironment();
  env["TZ"] = "UTC";
  return env;
}

// `extra` goes last because it may hold "--" and the arguments of the program to run, which
// nothing may follow. The 30 s are an outer bound for the whole run; the waits inside the tests
// are shorter, so those report first.
Invocation watchInvocation(const TestServer& server, std::vector<std::string> extra = {}) {
  Invocation invocation;
  invocation.args = {"watch", "--url", server.Url(), "--token", std::string(kClientToken)};
  invocation.args.insert(invocation.args.end(), extra.begin(), extra.end());
  invocation.env = watchEnvironment();
  invocation.time_limit = 30s;
  return invocation;
}

// Each comparison adds 0 or 1. Reconnections count as well, and only a target of exactly "/stream"
// matches.
std::size_t streamRequests(const TestServer& server) {
  std::size_t count = 0;
  for (const auto& request : server.Requests()) count += request.target == "/stream";
  return count;
}

// The watcher counts as ready once the server has seen its stream request: what is
// pushed from then on reaches it, live or through its catch-up.
void waitForStreams(const TestServer& server, std::size_t count) {
  // At most 1000 rounds of 10 ms, so about 10 s, and no sleep once the count is reached.
  for (int i = 0; i < 1000 && streamRequests(server) < count; ++i)
    std::this_thread::sleep_for(10ms);
  // ASSERT_ macros need a function returning void, and a failure here leaves only this function:
  // the calling test runs on with the failure recorded.
  ASSERT_GE(streamRequests(server), count) << "the watcher did not subscribe";
}

// Posts straight to the server with the application token, without the program. The body goes out
// as given, so callers write valid JSON with its escapes. It returns after the answer, so messages
// pushed in turn get their ids in that order.
void push(const TestServer& server, const std::string& body_json) {
  const auto answer = server.Request(
      "POST", "/message", {{"X-Clarid-Key", server.Token()}, {"Content-Type", "application/json"}},
      body_json);
  ASSERT_EQ(answer.status, 200) << answer.body;
}

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

// Matches 19 characters. With the two spaces after it that makes 21, the indent ` {21}` that the
// patterns below expect before the second line of a message.
const std::string kDate = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}";

// Four messages go to each watcher: the first through the real `push`, the others as raw JSON, two
// of them without a title and priority or with one left out, which must show as "" and 0. With `-p
// 5` the priorities 2 and 0 disappear while 7 and 9 stay. The marker comes last and passes the
// filter, so once it shows, nothing before it is still to come.
TEST(Watch, PrintsWhatPushSendsAsLinesOrJSONAndFilters) {
  struct Case {
    std::string name;
    std::vector<std::string> options;
    std::string pattern;  // of the whole output once the marker is there
  };
  const std::string marker_line = kDate + "  \\[app 1\\] marker\n";
  const std::vector<Case> cases{
      {"Lines",
       {},
       kDate + "  \\[app 1\\] Backup: done\n" + kDate +
           "  \\[app 1\\] first line\n {21}second line\n" + kDate + "  \\[app 1\\] low\n" +
           marker_line},
      {"JSON",
       {"--json"},
       R"(\{"id":1,"appid":1,"message":"done","title":"Backup","priority":2,"date":"[^"]+"\}
\{"id":2,"appid":1,"message":"first line\\nsecond line","title":"","priority":7,"date":"[^"]+"\}
\{"id":3,"appid":1,"message":"low","title":"","priority":0,"date":"[^"]+"\}
\{"id":4,"appid":1,"message":"marker","title":"","priority":9,"date":"[^"]+"\}
)"},
      {"PriorityFilter",
       {"-p", "5"},
       kDate + "  \\[app 1\\] first line\n {21}second line\n" + marker_line},
  };
  // A new server for each case makes the ids start at 1 again, as the JSON pattern requires.
  for (const Case& c : cases) {
    const TestServer server = startServer();
    Process watcher(watchInvocation(server, c.options));
    waitForStreams(server, 1);
    Invocation push_done;
    push_done.args = {"push", "--url",  server.Url(), "--token", server.Token(),
                      "-t",   "Backup", "-p",         "2",       "done"};
    // The url and token are given as options, so this push has no need of a home folder that
    // exists.
    push_done.env = BasicEnvironment("/nonexistent", "nobody");
    const auto pushed = RunProgram(push_done);
    ASSERT_EQ(pushed.status, 0) << pushed.out;
    push(server, R"({"message":"first line\nsecond line","priority":7})");
    push(server, R"({"message":"low"})");
    push(server, R"({"message":"marker","priority":9})");
    ASSERT_TRUE(watcher.WaitForOutput("marker", 10s)) << c.name << watcher.Err();
    watcher.Signal(SIGTERM);
    const Outcome outcome = watcher.Finish();
    // regex_match must consume the whole output, so a message too many, too few or out of order
    // fails the case.
    EXPECT_TRUE(std::regex_match(outcome.out, std::regex(c.pattern))) << c.name << ":\n"
                                                                      << outcome.out;
    EXPECT_EQ(outcome.status, 0) << c.name;
    EXPECT_EQ(outcome.err, "") << c.name;
  }
}

// The hook prints its variables and then copies its standard input, which shows both ways a
// message is handed over. `sort` gives the variables a fixed order for the pattern to rely on.
TEST(Watch, ExecGetsTheMessageInItsEnvironmentAndRunsNothingOfIt) {
  const TempDir folder;
  const TestServer server = startServer();
  Invocation invocation =
      watchInvocation(server, {"--exec", "/bin/sh", "--", "-c", "env | grep ^CLARID_ | sort; cat"});
  // The hook starts in an empty folder. Had a shell evaluated any part of the message or title,
  // one of the `touch` commands would leave a file there, and the is_empty check at the end would
  // find it.
  invocation.cwd = folder.Path();
  Process watcher(invocation);
  waitForStreams(server, 1);
  push(server, R"({"message":"$(touch made) `touch made2` \"q\" 'q'","title":"T;touch made3"})");
  push(server, R"({"message":"second"})");
  ASSERT_TRUE(watcher.WaitForOutput("\"message\":\"second\"", 10s)) << watcher.Err();
  watcher.Signal(SIGTERM);
  const Outcome outcome = watcher.Finish();
  EXPECT_EQ(outcome.status, 0);
  const std::regex first(
      "CLARID_APPID=1\nCLARID_DATE=[0-9T:.+Z-]+\nCLARID_ID=1\n"
      "CLARID_MESSAGE=\\$\\(touch made\\) `touch made2` \"q\" 'q'\nCLARID_PRIORITY=0\n"
      "CLARID_TITLE=T;touch made3\n"
      R"(\{"id":1,"appid":1,"message":"\$\(touch made\) `touch made2` \\"q\\" 'q'",)"
      R"("title":"T;touch made3","priority":0,"date":"[^"]+"\}
CLARID_APPID=1
(.|\n)*"message":"second"(.|\n)*)");
  EXPECT_TRUE(std::regex_match(outcome.out, first)) << outcome.out;
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// "fail" exits with 4 before the echo, "hang" sleeps past the 1 s limit and is stopped, and "fine"
// reaches the echo. So only "ran 3" is printed, and the two error lines come in message order.
TEST(Watch, FailingProgramIsReportedAndWatchingGoesOn) {
  const TestServer server = startServer();
  Process watcher(watchInvocation(
      server,
      {"--exec", "/bin/sh", "--exec-timeout", "1", "--", "-c",
       "case $CLARID_MESSAGE in fail) exit 4;; hang) sleep 30;; esac; echo ran $CLARID_ID"}));
  waitForStreams(server, 1);
  for (const char* text : {"fail", "hang", "fine"}) {
    push(server, std::string(R"({"message":")") + text + "\"}");
  }
  // The 15 s are shorter than the hook's sleep of 30 s, so a watcher that let the hanging program
  // finish would fail here.
  ASSERT_TRUE(watcher.WaitForOutput("ran 3\n", 15s)) << watcher.Err();
  watcher.Signal(SIGTERM);
  const Outcome outcome = watcher.Finish();
  EXPECT_EQ(outcome.out, "ran 3\n");
  EXPECT_EQ(outcome.err,
            "exec /bin/sh (message 1): exit status 4\n"
            "exec /bin/sh (message 2): stopped, still running after 1 s\n");
  EXPECT_EQ(outcome.status, 0);
}

TEST(Watch, CatchesUpAfterTheServerDropsTheStream) {
  const TestServer server = startServer({"--drop-streams-after", "2"});
  Process watcher(watchInvocation(server));
  waitForStreams(server, 1);
  // The stream drops after message 2 (and 6); 3 and 4 are pushed while the watcher waits
  // to reconnect, so it finds them by listing.
  for (int batch = 0; batch < 3; ++batch) {
    for (int i = 1; i <= 2; ++i) {
      push(server, "{\"message\":\"number " + std::to_string(batch * 2 + i) + "\"}");
    }
    // Waiting for the batch's last message before pushing the next one is what makes the next
    // batch fall into the gap after the drop.
    ASSERT_TRUE(watcher.WaitForOutput("number " + std::to_string(batch * 2 + 2) + "\n", 15s))
        << watcher.Out() << watcher.Err();
  }
  watcher.Signal(SIGTERM);
  const Outcome outcome = watcher.Finish();
  std::string expected;
  for (int i = 1; i <= 6; ++i) expected += "number " + std::to_string(i) + "\n";
  std::string texts;
  // Keeps each "number N" with its newline and leaves out the date and application. Joined into
  // one string, the texts show a lost, repeated or misplaced message as a difference.
  for (std::size_t at = 0; (at = outcome.out.find("number ", at)) != std::string::npos; ++at) {
    texts += outcome.out.substr(at, outcome.out.find('\n', at) + 1 - at);
  }
  EXPECT_EQ(texts, expected) << outcome.out;
  // Lower bounds, since the last drop comes right after message 6 and may or may not be reported
  // before the signal ends the watcher.
  EXPECT_GE(occurrences(outcome.err, "; reconnecting in 1 s\n"), 1U) << outcome.err;
  EXPECT_GE(occurrences(outcome.err, "connection to " + server.Url() + " lost: "), 1U);
  EXPECT_GE(occurrences(outcome.err, "reconnected to " + server.Url() + "; "), 1U);
  EXPECT_EQ(outcome.err.find("\"ws://"), std::string::npos) << outcome.err;
  EXPECT_GE(streamRequests(server), 2U);
  EXPECT_EQ(outcome.status, 0);
}

// Being stopped by a signal is a normal end: status 0 and not a word on either output. The refused
// token is a case of the next test.
TEST(Watch, EndsWithStatusZeroOnSignalsAndOneOnARefusedToken) {
  for (int signal_number : {SIGTERM, SIGINT}) {
    const TestServer server = startServer();
    Process watcher(watchInvocation(server));
    waitForStreams(server, 1);
    watcher.Signal(signal_number);
    const Outcome outcome = watcher.Finish();
    EXPECT_EQ(outcome.status, 0) << signal_number;
    EXPECT_EQ(outcome.out + outcome.err, "") << signal_number;
  }
}

// What no retry can mend ends watch within seconds with one line that says what to fix.
TEST(Watch, FailuresThatRetryingCannotMendEndItWithOneLine) {
  static const testsupport::TestAuthority authority;
  ASSERT_TRUE(authority.Ok()) << "openssl could not make certificates";
  const TestServer server = startServer();
  testsupport::ServerOptions tls;
  tls.tls_certificate = authority.Certificate("loopback");
  tls.tls_key = authority.Key("loopback");
  // Its certificate comes from an authority the watcher is not told about, so the connection
  // should end in the TLS handshake, before the scripted 200 is of use.
  const testsupport::ScriptedServer untrusted({{testsupport::Send("HTTP/1.1 200 OK\r\n\r\n")}},
                                              tls);
  struct Case {
    std::string name;
    std::string url;
    std::string token;
    std::string line;
  };
  const std::string host = server.Url().substr(std::string("http://").size());
  const std::vector<Case> cases{
      {"AnotherScheme", "htp://" + host, std::string(kClientToken),
       "invalid url htp://" + host + ": give an http:// or https:// address"},
      {"WrongBasePath", server.Url() + "/clarid", std::string(kClientToken),
       server.Url() + "/clarid answered 404 Not Found: no Clarid server at the base path "
                      "\"/clarid\"; check the url"},
      {"RefusedToken", server.Url(), "CnotAClientTok1",
       server.Url() + " refused the client token (401 Unauthorized): give the right one with "
                      "--token, CLARID_CLIENT_TOKEN or \"clientToken\" in the configuration "
                      "file"},
      {"UntrustedCertificate", "https://" + untrusted.HostPort(), std::string(kClientToken),
       "tls: certificate verify failed: unable to get local issuer certificate; for a "
       "server whose certificate comes from an authority of its own, name that authority with "
       "SSL_CERT_FILE or SSL_CERT_DIR"},
  };
  for (const Case& c : cases) {
    Invocation invocation;
    invocation.args = {"watch", "--url", c.url, "--token", c.token};
    invocation.env = watchEnvironment();
    // OpenSSL looks up trusted authorities in this folder; naming one that does not exist keeps
    // the machine's own folder out of the result.
    invocation.env["SSL_CERT_DIR"] = "/nonexistent";
    // A watcher that went on retrying would run into this limit instead of ending with status 1.
    invocation.time_limit = 10s;
    const Outcome outcome = RunProgram(invocation);
    EXPECT_EQ(outcome.status, 1) << c.name;
    EXPECT_EQ(outcome.out + outcome.err, c.line + "\n") << c.name;
  }
}

// A watcher often starts before its server: refused connections and 5xx answers are
// tried again, with a line each, until SIGTERM.
TEST(Watch, TransientFailuresAreRetriedUntilStopped) {
  const testsupport::ScriptedServer unavailable(
      {{testsupport::Send("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n")}});
  Invocation invocation;
  invocation.args = {"watch", "--url", unavailable.Url(), "--token", std::string(kClientToken)};
  invocation.env = watchEnvironment();
  Process watcher(invocation);
  const std::string line = "cannot connect to " + unavailable.Url() + ": 503 Service Unavailable";
  // The second line is written once the second answer is read, a little after the server
  // counts that request: it is what the test waits for.
  EXPECT_TRUE(watcher.WaitForError(line + "; retrying in 2 s\n", 10s)) << watcher.Err();
  // The waits grow from 1 s to 2 s, so a third attempt is still about 2 s away when the second
  // line appears.
  EXPECT_EQ(unavailable.Requests().size(), 2U) << "the second attempt comes after 1 s";
  watcher.Signal(SIGTERM);
  const Outcome outcome = watcher.Finish();
  EXPECT_EQ(outcome.status, 0);
  // Only the beginning is compared, as more may be written before the signal takes effect.
  EXPECT_TRUE(outcome.err.starts_with(line + "; retrying in 1 s\n" + line + "; retrying in 2 s\n"))
      << outcome.err;
}

// Returns each text from "number " to the end of its line, without the newline. Without a final
// newline the last text runs to the end of the output.
std::vector<std::string> texts(const std::string& out) {
  std::vector<std::string> found;
  for (std::size_t at = 0; (at = out.find("number ", at)) != std::string::npos; ++at) {
    found.push_back(out.substr(at, out.find('\n', at) - at));
  }
  return found;
}

// A watcher stopped while messages are pushed shows them, each once and in order, when
// it starts again with the same state file; the file is its owner's only.
TEST(Watch, StateFileCarriesEveryMessageAcrossAStop) {
  const TempDir folder;
  const TestServer server = startServer();
  // Takes id 1 before any watcher has run. With no state file yet, the first run must not show it.
  push(server, R"({"message":"number 0, there before"})");
  const std::string state = folder.String() + "/state/watch";
  auto run = [&](int first, int last) {
    Process watcher(watchInvocation(server, {"--state", state}));
    waitForStreams(server, streamRequests(server) + 1);
    for (int i = first; i <= last; ++i)
      push(server, "{\"message\":\"number " + std::to_string(i) + "\"}");
    EXPECT_TRUE(watcher.WaitForOutput("number " + std::to_string(last) + "\n", 10s))
        << watcher.Err();
    watcher.Signal(SIGTERM);
    return watcher.Finish();
  };
  const Outcome before = run(1, 2);
  EXPECT_EQ(texts(before.out), (std::vector<std::string>{"number 1", "number 2"}));
  // The file holds the id of the last message shown: "number 0" has id 1, so "number 2" has id 3.
  EXPECT_EQ(folder.Read("state/watch"), "3\n");
  EXPECT_EQ(std::filesystem::status(state).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Pushed while no watcher runs, so the second run can learn of them only by going on from the id
  // in the state file.
  for (int i = 3; i <= 5; ++i) push(server, "{\"message\":\"number " + std::to_string(i) + "\"}");
  const Outcome after = run(6, 6);
  EXPECT_EQ(texts(after.out),
            (std::vector<std::string>{"number 3", "number 4", "number 5", "number 6"}));
  EXPECT_EQ(after.status, 0) << after.err;
}

// --poll shows what --since (or the state file) selects and ends, for cron.
TEST(Watch, PollShowsWhatSinceSelects) {
  const TempDir folder;
  const TestServer server = startServer();
  // On a new server the ids equal the numbers, so `--since 1` means after id 1 and shows 2 and 3,
  // while `1d` is a span of time that covers all three.
  for (int i = 1; i <= 3; ++i) push(server, "{\"message\":\"number " + std::to_string(i) + "\"}");
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> shown;
  };
  const std::string state = folder.String() + "/state";
  const std::vector<Case> cases{
      {{"--since", "all"}, {"number 1", "number 2", "number 3"}},
      {{"--since", "1"}, {"number 2", "number 3"}},
      {{"--since", "1d"}, {"number 1", "number 2", "number 3"}},
      {{"--since", "2", "--state", state}, {"number 3"}},
      {{"--state", state}, {}},  // the first run kept 3
  };
  // The order of the cases matters: the fourth writes the state file that the fifth reads.
  for (const Case& c : cases) {
    std::vector<std::string> options = c.options;
    options.push_back("--poll");
    const Outcome outcome = RunProgram(watchInvocation(server, options));
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(texts(outcome.out), c.shown) << c.options.front() << " " << c.options[1];
    EXPECT_EQ(outcome.err, "");
  }
  // The run that showed nothing left the kept id as it was.
  EXPECT_EQ(folder.Read("state"), "3\n");
  EXPECT_EQ(streamRequests(server), 0U) << "polling opens no stream";
}

// Found when watching starts, not when the first message comes: no server is asked.
TEST(Watch, MissingProgramEndsTheWatchAtOnce) {
  Invocation invocation;
  invocation.args = {"watch", "--url",  "http://127.0.0.1:1", "--token",
                     "C",     "--exec", "no-such-hook"};
  invocation.env = watchEnvironment();
  // Set to a known value because the expected line quotes it.
  invocation.env["PATH"] = "/usr/bin:/bin";
  const Outcome outcome = RunProgram(invocation);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out + outcome.err, "exec no-such-hook: not found in PATH (/usr/bin:/bin)\n");
}

// The configuration file has a url and an application token, so the missing client token is the
// only thing to complain about, and the application token must not be used in its place.
TEST(Watch, WithoutAClientTokenSaysWhereToGiveIt) {
  const TempDir home;
  home.Write(".clarid/cli.json", R"({"token": "AppTokenInFile1", "url": "http://127.0.0.1:1"})");
  Invocation invocation;
  invocation.args = {"watch"};
  invocation.env = BasicEnvironment(home.String(), "someone");
  const Outcome outcome = RunProgram(invocation);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out,
            "a client token is needed: give --token, set CLARID_CLIENT_TOKEN or keep one as "
            "\"clientToken\" in the configuration file (the application token does not open the "
            "stream)\n");
}

}  // namespace
}  // namespace clarid::e2e
