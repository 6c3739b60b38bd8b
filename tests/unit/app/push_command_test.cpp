// `push` run in process: over a fake HTTP client, where the token and the address come
// from, standard input left alone when words are given, and what the words send and print;
// against the loopback test server, --retry with its waits taken by the test, not slept.
#include "command/push.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <clarid/restclient/http/http_client.hpp>
#include "cli/application.hpp"
#include "cmdline/run.hpp"
#include "config_files.hpp"
#include "support/fake_http_client.hpp"
#include "support/push_texts.hpp"
#include "support/test_server.hpp"
#include "utils_fakes.hpp"

namespace clarid::command {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testsupport::ExitStatus;
using testsupport::FakeWorld;
using testsupport::kTesterEnvironment;
using testsupport::Placeholders;
using testsupport::SentMessageBody;
using testsupport::TempFolder;
using testsupport::WorkingFolder;
using testsupport::WriteFile;
using TestServer = clarid::testsupport::TestServer;

// What one call of RunPush leaves for the checks. The hooks for the environment and the waits fill
// part of it while the command runs, and the rest is taken from the fake streams afterwards, so it
// holds plain values that outlive the fake world.
struct PushRun {
  // Standard output cut at its newlines, which are not kept. An empty line stays as an empty
  // entry.
  std::vector<std::string> lines;
  // 0 for a successful outcome and 1 for a failed one, or the number carried by an ExitStatus when
  // the run ends by throwing one.
  int status = 0;
  // One entry for each wait the command asked for, in order. No time passes for them, so a case
  // may ask for a minute and still end at once.
  std::vector<milliseconds> waits;
  std::size_t stdin_position = 0;  // how far standard input was read
  bool asked_home = false;         // the configuration file was looked for (HOME asked)
};

// The world one run starts from. Each member has a default, so a test names only what it changes.
// Designated initializers must follow the order of declaration, so moving a member here can stop
// the tests that name it from compiling.
struct PushSetup {
  std::vector<std::string> words = {};
  std::map<std::string, std::string> env = {};
  std::optional<std::string> working_file = {};  // ./cli.json
  // Set with chmod after the file is written; without a working_file it has no effect.
  mode_t file_mode = 0600;
  std::optional<std::string> piped = {};  // standard input is a pipe holding these bytes
  std::function<void()> on_wait = {};     // runs at each wait between attempts, once recorded
  bool homeless = false;                  // the password database has no entry for the user
  HttpClientMaker http_client = {};       // the library's default client when empty
  std::string* err = nullptr;             // takes standard error; unset, it must stay empty
};

// Runs `clarid push` in a fresh working folder whose HOME holds nothing.
PushRun RunPush(const PushSetup& setup) {
  // Declared before the WorkingFolder below, so it is destroyed after it: the folder is still
  // there for as long as the run is inside it.
  TempFolder folder;
  if (setup.working_file) {
    WriteFile(folder / "cli.json", *setup.working_file);
    // The mode a file is created with is cut by the umask, while chmod sets the bits exactly.
    // Without this step a case asking for 0666 could end up with a file that others cannot write.
    EXPECT_EQ(::chmod((folder / "cli.json").c_str(), setup.file_mode), 0);
  }
  WorkingFolder inside(folder.path());
  // An absent `piped` and an empty one give the same bytes here. Only the kind set on the next
  // line tells them apart: an empty string is still a pipe, while no value at all means a
  // terminal.
  FakeWorld f(kTesterEnvironment, setup.piped.value_or(""));
  f.term.kind = setup.piped ? InputKind::kPipe : InputKind::kTerminal;
  // HOME names a folder that is not created, so no configuration can be found there. It is set
  // before the case's own variables are copied in, so a case can replace it, as the one with an
  // empty HOME does.
  f.env = {{"HOME", folder / "home"}};
  for (const auto& [name, value] : setup.env) f.env[name] = value;
  if (setup.homeless) f.io.user_entry = [] { return UserEntry{12345, std::nullopt, ""}; };
  f.io.new_http_client = setup.http_client;
  // The real client is the fallback, which is what lets the tests against the loopback server
  // leave http_client out. The tests over the fake must set it, or their requests would go to the
  // network.
  if (!f.io.new_http_client) f.io.new_http_client = [] { return http::MakeHttpClient(); };
  PushRun run;
  // Replaces the lookup so that asking for HOME leaves a trace. A variable that is set but empty
  // is returned as an empty string, not as nullopt, so treating it as unset is left to the command
  // under test. The hook refers to `f` and `run`, which both live until RunPush returns.
  f.io.getenv = [&f, &run](std::string_view name) -> std::optional<std::string> {
    if (name == "HOME") run.asked_home = true;
    const auto found = f.env.find(std::string(name));
    if (found == f.env.end()) return std::nullopt;
    return found->second;
  };
  // Records the wait and returns without sleeping. The entry is made before on_wait runs, so the
  // hook acts between the failed attempt and the next one, as something happening during the wait
  // would.
  f.io.wait = [&](milliseconds wait) {
    run.waits.push_back(wait);
    if (setup.on_wait) setup.on_wait();
  };
  std::vector<std::string> argv{"clarid", "push"};
  argv.insert(argv.end(), setup.words.begin(), setup.words.end());
  // The command can end in two ways, by returning an outcome or by throwing an ExitStatus, and
  // both are turned into one number, so the tests need not know which way was taken.
  try {
    const auto outcome = cmdline::RunApp(cli::ClaridApp(), f.io, argv);
    run.status = outcome ? 0 : 1;
  } catch (const ExitStatus& exit) {
    run.status = exit.status;
  }
  // Output on standard error has to be asked for. A test that gives no `err` fails when the
  // command writes anything there, which also shows that the messages it finds in `lines` came
  // through standard output.
  if (setup.err) {
    *setup.err = f.err.str();
  } else {
    EXPECT_EQ(f.err.str(), "");
  }
  const std::string out = f.out.str();
  // Each round takes the text from `start` up to the next newline and goes on one past it. From
  // "a\n\nb\n" come "a", "" and "b"; empty output gives no line at all.
  for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos;
       start = end + 1) {
    run.lines.push_back(out.substr(start, end - start));
  }
  // Taken after the command has ended, so it is the final position: 0 when standard input was not
  // touched.
  run.stdin_position = f.in.Taken();
  return run;
}

// The address and the application token that the fake client below stands for.
const std::string kFakeUrl = "http://127.0.0.1:8080";
// Some rows below spell this token and the address out, as do the defaults of FakeCase and the
// text of kConfigured, so a new value here has to be carried over to them.
const std::string kFakeToken = "AppTok1";

// Answers like the server: the message back for kFakeToken and a 401 for any other; or
// with `status` (404 or 500) to every request.
testsupport::FakeHttpClient::Handler answersLikeTheServer(int status = 0) {
  // The status is captured by value because the handler is called long after this function has
  // returned. A status other than 404 or 500 falls through to the answers that depend on the
  // token.
  return [status](const http::Request& request) -> Result<std::unique_ptr<http::Response>> {
    // Builds one response. The status line is put together from the number and the phrase, so 404
    // with "Not Found" becomes "404 Not Found". The result is typed as the base class, so each
    // return converts straight to the Result of the handler.
    const auto reply = [](int code, std::string phrase, std::string body, std::string type) {
      return std::unique_ptr<http::Response>(std::make_unique<testsupport::FakeResponse>(
          code, std::to_string(code) + " " + phrase,
          std::vector<http::Header>{{"Content-Type", type}}, std::move(body)));
    };
    // The body ends in a newline on purpose: the 404 case expects one printed line without it, so
    // a newline passed on by the command would show up as an extra empty line.
    if (status == 404) return reply(404, "Not Found", "404 page not found\n", "text/plain");
    if (status == 500) {
      return reply(500, "Internal Server Error", R"({"error":"boom"})", "application/json");
    }
    // Reached only when no status is forced, so a forced 404 or 500 is given whatever the token
    // is.
    if (testsupport::HeaderOf(request, "X-Clarid-Key") != kFakeToken) {
      return reply(401, "Unauthorized",
                   R"({"error":"Unauthorized","errorCode":401,"errorDescription":"you need to )"
                   R"(provide a valid access token or user credentials to access this api"})",
                   "application/json");
    }
    // The answer is fixed and does not follow the request: its message is "hi" even when other
    // words were sent. What was sent is therefore checked on the recorded request, and the case
    // that prints the answer as JSON sends "hi" to agree with it.
    return reply(200, "OK",
                 R"({"id":1,"appid":1,"message":"hi","title":"","priority":0,)"
                 R"("date":"2026-01-01T00:00:00Z"})",
                 "application/json");
  };
}

// The option, then the environment, then the file; a variable set but empty counts as
// unset; a file that is refused is named in the line about the missing value; the file
// is looked for only when a value must come from it.
TEST(PushCommandTest, ValuesComeFromTheOptionThenTheEnvironmentThenTheFile) {
  // {closed} is an address that must not be used.
  const Placeholders values{
      {{"{url}", kFakeUrl}, {"{token}", kFakeToken}, {"{closed}", "http://127.0.0.1:9"}}};
  // The placeholders in a file's text are filled here, while those in words and variables are
  // filled in the loop below.
  const std::string file = values(R"({"token": "file-token", "url": "{url}"})");
  // One mix of sources and the token that must win. The rows are written by position, so a row
  // that sets file_looked_for has to spell out `line`, refused_file and homeless before it.
  struct SourceCase {
    std::string name;
    std::vector<std::string> words;
    std::map<std::string, std::string> env;
    std::optional<std::string> file;
    std::optional<std::string> sent_token;  // none: nothing is sent, and `line` is printed
    std::string line = "";
    bool refused_file = false;  // the file is writable by others
    bool homeless = false;      // the password database has no entry for the user
    // Compared with asked_home. It is false in the rows where both the token and the address come
    // from options or variables, as then the file has nothing to add.
    bool file_looked_for = true;
  };
  // Each source has a token of its own, so the header that arrives tells which one was used. None
  // of them is kFakeToken, so the fake answers 401 to each; the rows that send something are
  // judged by their request alone. Where two addresses compete, the losing one is {closed}, and
  // picking it would show in the URL of the request.
  const SourceCase cases[] = {
      {"file", {"hi"}, {}, file, "file-token"},
      {"environment over the file", {"hi"}, {{"CLARID_TOKEN", "env-token"}}, file, "env-token"},
      {"option over the environment",
       {"--token", "option-token", "hi"},
       {{"CLARID_TOKEN", "env-token"}},
       file,
       "option-token"},
      {"empty variable counts as unset",
       {"hi"},
       {{"CLARID_TOKEN", ""}, {"CLARID_URL", ""}},
       file,
       "file-token"},
      {"address from the environment over the file's",
       {"hi"},
       {{"CLARID_URL", "{url}"}},
       values(R"({"token": "file-token", "url": "{closed}"})"),
       "file-token"},
      {"address option over the environment",
       {"--url", "{url}", "hi"},
       {{"CLARID_URL", "{closed}"}, {"CLARID_TOKEN", "env-token"}},
       std::nullopt,
       "env-token",
       "",
       false,
       false,
       false},
      {"both from the environment and no home folder at all",
       {"hi"},
       {{"CLARID_URL", "{url}"}, {"CLARID_TOKEN", "env-token"}, {"HOME", ""}},
       std::nullopt,
       "env-token",
       "",
       false,
       true,
       false},
      {"address alone from the environment",
       {"hi"},
       {{"CLARID_URL", "{url}"}},
       std::nullopt,
       std::nullopt,
       "token is not configured, run 'clarid init'"},
      {"refused file is named",
       {"--url", "{url}", "hi"},
       {},
       file,
       std::nullopt,
       "token is not configured, run 'clarid init' (refusing ./cli.json: it is writable by others)",
       true},
      {"refused file does not matter with both options",
       {"--url", "{url}", "--token", "option-token", "hi"},
       {},
       file,
       "option-token",
       "",
       true,
       false,
       false},
  };
  // A new fake for each row keeps the recorded requests apart, so a count of one means one request
  // in this row.
  for (const SourceCase& c : cases) {
    const auto fake = std::make_shared<testsupport::FakeHttpClient>(answersLikeTheServer());
    // 0666 sets the write bits for group and others, which is what makes the command refuse the
    // file; 0600 leaves it to its owner. The client maker hands out the same fake that is
    // inspected after the run.
    PushSetup setup{.working_file = c.file,
                    .file_mode = c.refused_file ? 0666u : 0600u,
                    .homeless = c.homeless,
                    .http_client = [&] { return fake; }};
    for (const auto& [name, value] : c.env) setup.env[name] = values(value);
    for (const auto& word : c.words) setup.words.push_back(values(word));
    const PushRun run = RunPush(setup);
    const auto received = fake->Requests();
    EXPECT_EQ(run.asked_home, c.file_looked_for) << c.name;
    // Without a token the run must stop before the client is used: one line is printed and the
    // handler is never called, so the fake is told to accept that before the row ends.
    if (!c.sent_token) {
      EXPECT_EQ(run.lines, std::vector<std::string>{c.line}) << c.name;
      EXPECT_TRUE(received.empty()) << c.name;
      fake->AllowUnusedStubs();
      continue;
    }
    // Guards the indexing below. A failed ASSERT leaves the whole test, so the later rows are not
    // run either.
    ASSERT_EQ(received.size(), 1u) << c.name;
    EXPECT_EQ(received[0].url.String(), kFakeUrl + "/message") << c.name;
    EXPECT_EQ(testsupport::HeaderOf(received[0], "X-Clarid-Key"), c.sent_token) << c.name;
  }
}

// With words, a piped standard input is not read at all: a caller whose pipe stays open
// is not kept waiting, and a while-read loop keeps its next lines.
TEST(PushCommandTest, WordsLeaveStandardInputUnread) {
  // The address and the token come as options, so that a row differs from the others only in its
  // message words.
  const std::vector<std::string> options{"--url", kFakeUrl, "--token", kFakeToken};
  // 20 bytes: 9 for the first line and 11 for the second, newlines included. That is the position
  // expected when the input is read to its end.
  const std::string kPiped = "line two\nline three\n";
  // `sent` is the message after JSON decoding, and `read` is the position in standard input once
  // the run is over.
  struct InputCase {
    std::string name;
    std::vector<std::string> words;
    std::string sent;
    std::streampos read;
  };
  // Two words are joined by one space. A single empty word counts as no message, so standard input
  // is read just as with no words at all, and the message keeps its last newline.
  const InputCase cases[] = {
      {"words", {"hello", "world"}, "hello world", 0},
      {"no words", {}, kPiped, kPiped.size()},  // read to its end
      {"an empty word", {""}, kPiped, kPiped.size()},
  };
  for (const InputCase& c : cases) {
    const auto fake = std::make_shared<testsupport::FakeHttpClient>(answersLikeTheServer());
    PushSetup setup{.words = options, .piped = kPiped, .http_client = [&] { return fake; }};
    setup.words.insert(setup.words.end(), c.words.begin(), c.words.end());
    const PushRun run = RunPush(setup);
    EXPECT_EQ(run.lines, std::vector<std::string>{"message created"}) << c.name;
    // Tells "not read" from "read and ignored": with words the position must still be 0, although
    // the 20 bytes were there to take.
    EXPECT_EQ(run.stdin_position, c.read) << c.name;
    const auto received = fake->Requests();
    ASSERT_EQ(received.size(), 1u) << c.name;
    // The body is parsed and not compared as text, because the newlines of the piped message are
    // escaped inside the JSON string; decoding gives back the bytes that went in.
    EXPECT_EQ(boost::json::parse(testsupport::BodyText(received[0]).value_or(""))
                  .at("message")
                  .as_string(),
              c.sent)
        << c.name;
  }
}

// --retry sends again only what cannot have created the message: a connection that was
// not made and the gateway statuses 502, 503 and 504; the waits double from 1 s up to
// 30 s, or follow a Retry-After of up to 60 s.
TEST(PushCommandTest, RetriesWhatCannotHaveCreatedTheMessage) {
  // One behaviour of the server and what the command must make of it. When each attempt reaches
  // the server, `requests` is one more than the number of waits: two waits go with three requests.
  // It is lower when attempts fail before a request is made, as in the TLS row with two waits and
  // no request.
  struct RetryCase {
    std::string name;
    // Starting with --port: nothing listens there until the first wait starts the server.
    std::vector<std::string> server_flags;
    // Words may hold the placeholders {url}, {https}, {closed} and {token}, filled once the port
    // is known.
    std::vector<std::string> words;
    // Only the beginning of a line is compared, but the number of lines must match exactly, so an
    // extra or a missing retry note still fails the row.
    std::vector<std::string> line_starts;  // each printed line starts with its entry
    int status;
    std::vector<seconds> waits;
    std::size_t requests;           // that reached the server
    bool may_have_arrived = false;  // the last line says the message was not sent again
  };
  // Stops inside the JSON body, after its first key, so the rows do not depend on how the server
  // words the rest.
  const std::string k503 = R"(unknown error (status 503): Service Unavailable: {"error")";
  const std::vector<std::string> kPush{"--url", "{url}", "--token", "{token}", "hi"};
  // Puts the options of the row in front of the address, the token and the message. The head is
  // taken by value, so it can be extended and returned.
  const auto with = [&](std::vector<std::string> head) {
    head.insert(head.end(), kPush.begin(), kPush.end());
    return head;
  };
  // With --retry 7 the waits are 1, 2, 4, 8, 16, 30 and 30 s: the sixth would be 32 and is cut to
  // 30. The server fails ten times, more than the eight attempts, so the last failure is what gets
  // printed. A Retry-After of 7 or 5 replaces the doubling, 3600 is cut to 60, and a date is
  // ignored, leaving 1 s. A dropped answer counts one request at the server and no wait, and its
  // closing note appears only when --retry was given.
  const RetryCase cases[] = {
      {"503 twice, then created",
       {"--fail-first", "2"},
       with({"--retry", "3"}),
       {"retrying in 1s: " + k503, "retrying in 2s: " + k503, "message created"},
       0,
       {seconds(1), seconds(2)},
       3},
      {"502 with Retry-After",
       {"--fail-first", "1", "--fail-status", "502", "--retry-after", "7"},
       with({"--retry", "1"}),
       {"retrying in 7s: unknown error (status 502): Bad Gateway: ", "message created"},
       0,
       {seconds(7)},
       2},
      {"504 asking for more than a minute",
       {"--fail-first", "1", "--fail-status", "504", "--retry-after", "3600"},
       with({"--retry", "1"}),
       {"retrying in 60s: unknown error (status 504)", "message created"},
       0,
       {seconds(60)},
       2},
      {"Retry-After as a date is not taken",
       {"--fail-first", "1", "--retry-after", "Wed, 21 Oct 2015 07:28:00 GMT"},
       with({"--retry", "1"}),
       {"retrying in 1s: " + k503, "message created"},
       0,
       {seconds(1)},
       2},
      {"waits stop doubling at 30 s; quiet; the last failure is reported",
       {"--fail-first", "10"},
       with({"-q", "--retry", "7"}),
       {k503},
       1,
       {seconds(1), seconds(2), seconds(4), seconds(8), seconds(16), seconds(30), seconds(30)},
       8},
      {"no retry unless asked", {"--fail-first", "1"}, with({}), {k503}, 1, {}, 1},
      {"500 is not retried",
       {"--fail-first", "1", "--fail-status", "500"},
       with({"--retry", "3"}),
       {"unknown error (status 500)"},
       1,
       {},
       1},
      {"a refused token is not retried",
       {},
       {"--retry", "3", "--url", "{url}", "--token", "wrong", "hi"},
       {"[POST /message][401] createMessageUnauthorized"},
       1,
       {},
       1},
      {"a lost answer is not retried: the message may have been created",
       {"--drop-first", "1"},
       with({"--retry", "3"}),
       {"Post \"{url}/message\": "},
       1,
       {},
       1,
       true},
      {"a lost answer without --retry is reported as it always was",
       {"--drop-first", "1"},
       with({}),
       {"Post \"{url}/message\": "},
       1,
       {},
       1},
      {"408: the server did not take the request",
       {"--fail-first", "1", "--fail-status", "408"},
       with({"--retry", "1"}),
       {"retrying in 1s: unknown error (status 408): Request Timeout: ", "message created"},
       0,
       {seconds(1)},
       2},
      {"429 with its Retry-After",
       {"--fail-first", "2", "--fail-status", "429", "--retry-after", "5"},
       with({"--retry", "2"}),
       {"retrying in 5s: unknown error (status 429): Too Many Requests: ",
        "retrying in 5s: unknown error (status 429)", "message created"},
       0,
       {seconds(5), seconds(5)},
       3},
      {"a failed TLS handshake is retried",
       {},
       {"--retry", "2", "--url", "{https}", "--token", "{token}", "hi"},
       {"retrying in 1s: Post \"{https}/message\": tls: ",
        "retrying in 2s: Post \"{https}/message\": tls: ", "Post \"{https}/message\": tls: "},
       1,
       {seconds(1), seconds(2)},
       0},
      {"a refused connection is retried, here until the server is up",
       {"--port", "{port}", "--app-token", "LateServerTok1"},
       {"--retry", "2", "--url", "{closed}", "--token", "LateServerTok1", "hi"},
       {"retrying in 1s: Post \"{closed}/message\": connection refused", "message created"},
       0,
       {seconds(1)},
       1},
      {"a negative count",
       {},
       with({"--retry", "-1"}),
       {"--retry must be 0 or more, not -1"},
       1,
       {},
       0},
  };
  for (const RetryCase& c : cases) {
    // A late row is known by its first flag, so --port has to stay in front in server_flags.
    const bool late = !c.server_flags.empty() && c.server_flags.front() == "--port";
    // Drawn in every row, but used only by the late one, which needs an address before its server
    // exists.
    const unsigned short free_port = clarid::testsupport::ClosedLoopbackPort();
    std::optional<TestServer> server;
    std::vector<std::string> flags = c.server_flags;
    for (auto& flag : flags) {
      if (flag == "{port}") flag = std::to_string(free_port);
    }
    // The other rows have their server up before the command starts.
    if (!late) server.emplace(flags);
    // The late server is still empty at this point, so its port comes from free_port; the
    // conditional keeps the empty optional from being dereferenced.
    const std::string address = "127.0.0.1:" + std::to_string(late ? free_port : server->Port());
    // {url} and {closed} stand for the same address and differ only in what they tell the reader.
    // {https} is the same port with another scheme: the server speaks plain HTTP there, so the
    // handshake fails. The late row has no {token} to fill, since its token is fixed by
    // --app-token and written out in its words.
    const Placeholders fill{{{"{url}", "http://" + address},
                             {"{https}", "https://" + address},
                             {"{closed}", "http://" + address},
                             {"{token}", late ? "" : server->Token()}}};
    PushSetup setup;
    for (const auto& word : c.words) setup.words.push_back(fill(word));
    // Does something only in the late row. There the first attempt is refused, a wait of 1 s is
    // recorded, the server starts on the port already in the words, and the second attempt
    // succeeds. That attempt follows at once, so the server must accept connections when its
    // constructor returns, or a second wait would appear.
    setup.on_wait = [&] {
      if (!server) server.emplace(flags);
    };
    const PushRun run = RunPush(setup);
    // Must hold before the loop, which uses the same index for both lists. Each row expects at
    // least one line, so back() further down is valid as well.
    ASSERT_EQ(run.lines.size(), c.line_starts.size())
        << c.name << ": " << ::testing::PrintToString(run.lines);
    for (std::size_t i = 0; i < run.lines.size(); ++i) {
      // The expected beginnings are filled too, because the messages quote an address whose port
      // is known only at run time.
      EXPECT_TRUE(run.lines[i].starts_with(fill(c.line_starts[i])))
          << c.name << ": " << run.lines[i];
    }
    EXPECT_EQ(run.status, c.status) << c.name;
    // Compared in both directions: the note must end the last line in the row that expects it and
    // must be absent in the others, among them the lost answer without --retry.
    const bool says_arrived =
        !run.lines.empty() &&
        run.lines.back().ends_with(" (the message may have arrived, so it was not sent again)");
    EXPECT_EQ(says_arrived, c.may_have_arrived) << c.name << ": " << run.lines.back();
    // Seconds convert to milliseconds without loss, so the expected 1 s equals a recorded 1000 ms.
    // Comparing the whole list checks the number and the order of the waits together.
    EXPECT_EQ(run.waits, std::vector<milliseconds>(c.waits.begin(), c.waits.end())) << c.name;
    // Allows for a late server that was never started because no wait took place; that counts as
    // no requests instead of reading an empty optional.
    const std::size_t received = server ? server->Requests().size() : 0;
    EXPECT_EQ(received, c.requests) << c.name;
  }
}

// With --json, standard output holds the message as the server stored it, extras and id
// included, and nothing else: the note about a retry goes to standard error.
TEST(PushCommandTest, JsonIsTheStoredMessageAloneOnStandardOutput) {
  // One failure is enough to bring out a retry note, which is the text that could get mixed into
  // the JSON.
  TestServer server({"--fail-first", "1"});
  std::string err;
  // Giving `err` is what permits output on standard error here; without it RunPush would fail the
  // test on the retry note.
  const PushRun run =
      RunPush({.words = {"--url", server.Url(), "--token", server.Token(), "--json", "--retry", "1",
                         "--extras", R"({"client::notification":{"click":{"url":"x"}}})", "hi"},
               .err = &err});
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 1u);
  const auto stored = boost::json::parse(run.lines[0]);
  // Asks the server itself for its messages, so the printed JSON is compared with what was stored
  // and not with what was sent.
  const auto listed = boost::json::parse(
      server.Request("GET", "/message", {{"X-Clarid-Key", server.Token()}}).body);
  // Both sides are parsed values, so spacing and the order of keys play no part.
  EXPECT_EQ(stored, listed.at("messages").at(0));
  // The first id, although two requests were made: the attempt answered with 503 stored nothing.
  EXPECT_EQ(stored.at("id"), 1);
  EXPECT_EQ(stored.at("extras"),
            boost::json::parse(R"({"client::notification":{"click":{"url":"x"}}})"));
  EXPECT_TRUE(err.starts_with("retrying in 1s: unknown error (status 503)")) << err;
  // One newline means that the retry note is the only line on standard error.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

// The words, the file and the server's answer against the one request sent and the one
// line printed, over a fake HTTP client that answers like the server.
TEST(PushCommandTest, SendsWhatTheWordsSayAndPrintsTheAnswer) {
  // These files lie outside the folder that RunPush makes and enters for each run, so the rows
  // name them through `files` and not by a bare name.
  TempFolder files;
  // Spread over several lines and holding angle brackets, so that the case sees both the spacing
  // removed and the brackets escaped.
  WriteFile(files / "extras.json", "{\n  \"a\": [1, \"<b>\"]\n}\n");
  WriteFile(files / "array.json", "[]");
  const std::string& kUrl = kFakeUrl;
  const std::string kBoth[] = {"--url", kUrl, "--token", kFakeToken};
  // Unlike the helper of the retry test, this one puts the address and the token first and the
  // words of the row after them.
  const auto with = [&](std::vector<std::string> tail) {
    std::vector<std::string> words(std::begin(kBoth), std::end(kBoth));
    words.insert(words.end(), tail.begin(), tail.end());
    return words;
  };
  const std::string& kUnauthorized = testsupport::kUnauthorizedPushLine;
  const std::string kConfigured = R"({"token": "AppTok1", "url": ")" + kUrl + R"("})";
  const std::string kCreated = "message created";
  // Inserts the extras as the last member, before the final two characters of the body. This
  // counts on SentMessageBody ending with the closing brace and exactly one character after it; if
  // that ending changes, the 2 has to change as well.
  const auto withExtras = [&](const std::string& message_json, const std::string& extras) {
    std::string body = SentMessageBody(message_json);
    return body.insert(body.size() - 2, R"(,"extras":)" + extras);
  };
  const std::string kExtras = R"({"a":[1,"\u003cb\u003e"]})";
  // One command line with its exact output and request. When `body` is left out, the run must send
  // nothing, and `token` and `url` are not looked at.
  struct FakeCase {
    std::string name;
    std::vector<std::string> words;
    std::optional<std::string> file = {};  // ./cli.json
    int status_answered = 0;               // 0: answered like the server
    std::vector<std::string> lines = {};
    int status = 0;
    std::optional<std::string> body = {};  // of the one request sent; none when nullopt
    std::string token = "AppTok1";
    std::string url = "http://127.0.0.1:8080/message";
  };
  // The rows also fix which complaint wins when several things are wrong: a missing message comes
  // before bad extras, and bad extras before a missing token. An empty token in the file is still
  // sent, unlike an empty variable, which counts as unset. A priority of 0x10 arrives as 16, and
  // the base "/base/" gives "/base/message" with a single slash.
  const FakeCase cases[] = {
      {.name = "only the address",
       .words = {"--url", kUrl, "hi"},
       .lines = {"token is not configured, run 'clarid init'"},
       .status = 1},
      {.name = "only the token",
       .words = {"--token", "AppTok1", "hi"},
       .lines = {"url is not configured, run 'clarid init'"},
       .status = 1},
      {.name = "a missing message comes before a missing token",
       .words = {},
       .lines = {"a message must be set, either as argument or via stdin"},
       .status = 1},
      {.name = "an undecodable file does not matter with both options",
       .words = with({"hi"}),
       .file = "{ not json",
       .lines = {kCreated},
       .body = SentMessageBody("hi")},
      {.name = "an undecodable file is like none",
       .words = {"--url", kUrl, "hi"},
       .file = "{ not json",
       .lines = {"token is not configured, run 'clarid init'"},
       .status = 1},
      {.name = "the file gives token and address",
       .words = {"hi"},
       .file = kConfigured,
       .lines = {kCreated},
       .body = SentMessageBody("hi")},
      {.name = "the options override the file",
       .words = with({"hi"}),
       .file = R"({"token": "wrong", "url": "http://other.test"})",
       .lines = {kCreated},
       .body = SentMessageBody("hi")},
      {.name = "an empty token in the file is sent as an empty header",
       .words = {"hi"},
       .file = R"({"token": "", "url": ")" + kUrl + R"("})",
       .lines = {kUnauthorized},
       .status = 1,
       .body = SentMessageBody("hi"),
       .token = ""},
      {.name = "negative priority and a title",
       .words = with({"-p", "-2", "-t", "Backup", "done"}),
       .lines = {kCreated},
       .body = SentMessageBody("done", "Backup", -2)},
      {.name = "hexadecimal priority",
       .words = with({"--priority", "0x10", "done"}),
       .lines = {kCreated},
       .body = SentMessageBody("done", "", 16)},
      {.name = "quiet silences success",
       .words = with({"-q", "done"}),
       .body = SentMessageBody("done")},
      {.name = "quiet keeps failures",
       .words = {"-q", "--url", kUrl, "--token", "wrong", "done"},
       .lines = {kUnauthorized},
       .status = 1,
       .body = SentMessageBody("done"),
       .token = "wrong"},
      {.name = "an unclosed IPv6 bracket",
       .words = {"--url", "http://[::1", "--token", "AppTok1", "hi"},
       .lines = {"invalid url http://[::1"},
       .status = 1},
      // A port with a letter in it is no port: nothing goes to the port its digits begin.
      {.name = "a port with a letter",
       .words = {"--url", kUrl + "x/", "--token", "AppTok1", "hi"},
       .lines = {"invalid url " + kUrl + "x/"},
       .status = 1},
      {.name = "a path after the address",
       .words = {"--url", kUrl + "/base/", "--token", "AppTok1", "hi"},
       .lines = {kCreated},
       .body = SentMessageBody("hi"),
       .url = kUrl + "/base/message"},
      {.name = "a refused token",
       .words = {"--url", kUrl, "--token", "wrong", "hi"},
       .lines = {kUnauthorized},
       .status = 1,
       .body = SentMessageBody("hi"),
       .token = "wrong"},
      {.name = "404",
       .words = with({"hi"}),
       .status_answered = 404,
       .lines = {"unknown error (status 404): Not Found: 404 page not found"},
       .status = 1,
       .body = SentMessageBody("hi")},
      {.name = "500",
       .words = with({"hi"}),
       .status_answered = 500,
       .lines = {R"(unknown error (status 500): Internal Server Error: {"error":"boom"})"},
       .status = 1,
       .body = SentMessageBody("hi")},
      {.name = "extras",
       .words = with({"--extras", R"( {"a": [1, "<b>"]} )", "hi"}),
       .lines = {kCreated},
       .body = withExtras("hi", kExtras)},
      {.name = "extras from a file",
       .words = with({"--extras-file", files / "extras.json", "hi"}),
       .lines = {kCreated},
       .body = withExtras("hi", kExtras)},
      {.name = "empty extras are left out",
       .words = with({"--extras", "{ }", "hi"}),
       .lines = {kCreated},
       .body = SentMessageBody("hi")},
      {.name = "extras that are no object",
       .words = with({"--extras", "[1]", "hi"}),
       .lines = {"--extras: not a JSON object"},
       .status = 1},
      {.name = "extras that are no JSON",
       .words = with({"--extras", "{\"a\":", "hi"}),
       .lines = {"--extras: invalid JSON: incomplete JSON"},
       .status = 1},
      {.name = "a file of extras that are no object",
       .words = with({"--extras-file", files / "array.json", "hi"}),
       .lines = {"--extras-file " + files / "array.json" + ": not a JSON object"},
       .status = 1},
      {.name = "a file of extras that is not there",
       .words = with({"--extras-file", files / "none.json", "hi"}),
       .lines = {"--extras-file: open " + files / "none.json" + ": no such file or directory"},
       .status = 1},
      {.name = "a folder as the file of extras",
       .words = with({"--extras-file", files.path(), "hi"}),
       .lines = {"--extras-file: read " + files.path() + ": is a directory"},
       .status = 1},
      {.name = "extras twice",
       .words = with({"--extras", "{}", "--extras-file", files / "extras.json", "hi"}),
       .lines = {"use only one of --extras and --extras-file"},
       .status = 1},
      {.name = "a missing message comes before wrong extras",
       .words = with({"--extras", "[1]"}),
       .lines = {"a message must be set, either as argument or via stdin"},
       .status = 1},
      {.name = "wrong extras come before a missing token",
       .words = {"--url", kUrl, "--extras", "[1]", "hi"},
       .lines = {"--extras: not a JSON object"},
       .status = 1},
      {.name = "json prints the created message",
       .words = with({"--json", "hi"}),
       .lines = {R"({"id":1,"appid":1,"message":"hi","title":"","priority":0,)"
                 R"("date":"2026-01-01T00:00:00Z"})"},
       .body = SentMessageBody("hi")},
      {.name = "quiet silences json too",
       .words = with({"-q", "--json", "hi"}),
       .body = SentMessageBody("hi")},
      {.name = "json keeps failures as they are",
       .words = {"--json", "--url", kUrl, "--token", "wrong", "hi"},
       .lines = {kUnauthorized},
       .status = 1,
       .body = SentMessageBody("hi"),
       .token = "wrong"},
  };
  for (const FakeCase& c : cases) {
    const auto fake =
        std::make_shared<testsupport::FakeHttpClient>(answersLikeTheServer(c.status_answered));
    // `piped` stays unset, so standard input is a terminal. That is why a row without words ends
    // in the complaint about the message and does not read one.
    const PushRun run =
        RunPush({.words = c.words, .working_file = c.file, .http_client = [&] { return fake; }});
    // Whole lines are compared here, and an empty list demands silence, as in the quiet rows that
    // succeed.
    EXPECT_EQ(run.lines, c.lines) << c.name;
    EXPECT_EQ(run.status, c.status) << c.name;
    const auto requests = fake->Requests();
    // Covers the rows stopped by a local check. It leaves early because there is no request to
    // index.
    if (!c.body) {
      EXPECT_TRUE(requests.empty()) << c.name;
      fake->AllowUnusedStubs();
      continue;
    }
    ASSERT_EQ(requests.size(), 1u) << c.name;
    const http::Request& request = requests[0];
    EXPECT_EQ(request.method, "POST") << c.name;
    EXPECT_EQ(request.url.String(), c.url) << c.name;
    EXPECT_EQ(testsupport::HeaderOf(request, "Content-Type"), "application/json") << c.name;
    EXPECT_EQ(testsupport::HeaderOf(request, "X-Clarid-Key"), c.token) << c.name;
    // Compared as text, not as parsed JSON, so the order of members, the spacing and the escapes
    // are fixed too.
    EXPECT_EQ(testsupport::BodyText(request), *c.body) << c.name;
  }
}

// Words in, options out: every option lands in its own member, defaults where unset.
TEST(PushCommandTest, WordsFillTheOptions) {
  // Only the option table is exercised, with no run and no world around it; members not named in
  // `expected` keep the defaults of PushOptions.
  struct ParseCase {
    std::vector<std::string> words;
    PushOptions expected;
  };
  // An option after a word is still an option, as in "a -q", while after "--" even "-p" is a word.
  // A flag takes an explicit value, so --quiet=false leaves it off. --extras and --extras-file are
  // both accepted here; the command refuses the pair only when it runs.
  const ParseCase cases[] = {
      {{"hi"}, {.words = {"hi"}}},
      {{"-p", "5", "--title=T", "--token", "k", "--url", "u", "-q", "--retry", "2", "a", "b"},
       {.priority = 5,
        .title = "T",
        .token = "k",
        .url = "u",
        .quiet = true,
        .retry = 2,
        .words = {"a", "b"}}},
      {{"a", "-q"}, {.quiet = true, .words = {"a"}}},
      {{"--quiet=false", "--", "-p"}, {.quiet = false, .words = {"-p"}}},
      {{"--extras", "{}", "--extras-file", "f", "--json", "a"},
       {.extras = "{}", .extras_file = "f", .json = true, .words = {"a"}}},
  };
  for (const ParseCase& c : cases) {
    const auto parsed = PushOptionTable().Parse(c.words);
    // The lines below read through `parsed`, so a failed parse has to end the test here.
    ASSERT_TRUE(parsed.has_value()) << ::testing::PrintToString(c.words);
    // Members are compared one by one, so a failure names the one that differs. A member added to
    // PushOptions needs a line of its own here, or it goes unchecked.
    EXPECT_EQ(parsed->priority, c.expected.priority);
    EXPECT_EQ(parsed->title, c.expected.title);
    EXPECT_EQ(parsed->token, c.expected.token);
    EXPECT_EQ(parsed->url, c.expected.url);
    EXPECT_EQ(parsed->quiet, c.expected.quiet);
    EXPECT_EQ(parsed->retry, c.expected.retry);
    EXPECT_EQ(parsed->extras, c.expected.extras);
    EXPECT_EQ(parsed->extras_file, c.expected.extras_file);
    EXPECT_EQ(parsed->json, c.expected.json);
    EXPECT_EQ(parsed->words, c.expected.words);
  }
  // A value that is no number makes the parse fail instead of falling back to a default. The
  // message names the flag with one dash, although two were typed.
  const auto wrong = PushOptionTable().Parse({"--priority", "high"});
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error().Error(), R"(invalid value "high" for flag -priority: parse error)");
}

}  // namespace
}  // namespace clarid::command
