// `clarid init` as a new user runs it against the loopback test server: the screen of
// each path, the refused answers, the file it leaves (or does not leave) behind, the
// hidden password on a terminal and the spinner of a slow server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness/process.hpp"
#include "harness/temp_dir.hpp"
#include "support/test_server.hpp"

// Feeds scripted answers to the setup dialogue and judges each run by three things: the exact text
// on standard output, the files left in two temporary folders, and the requests the server
// recorded. The fixture supplies the server, the home folder and the working folder, and the
// string constants and helpers build the expected screens. Most tests pipe all answers at once
// through RunProgram. The terminal tests drive a Process prompt by prompt and watch the terminal's
// settings through ProgramTerminal. startServer must come before url() or any other use of the
// server.
extern char** environ;

namespace clarid::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using clarid::testsupport::TestServer;

const std::string kVersionLine = "Clarid v2.0.0@2024-01-01-00:00:00\n";
// Piped answers are not echoed, so the progress text follows the prompt on the same line; its
// carriage return moves back to the line's start.
const std::string kConnected = "Clarid URL: \rConnecting -> Success!\n" + kVersionLine + "\n";
// Kept apart from kTokenMenu because the line feed comes only after an answer: when the input ends
// here, "EOF" stands directly behind the prompt.
const std::string kTokenMenuPrompt =
    "Configure an application token\n"
    "1. Enter an application-token\n"
    "2. Create an application token (with user/pass)\n"
    "Enter 1 or 2: ";
const std::string kTokenMenu = kTokenMenuPrompt + "\n";
// Both prompts share one line because typed answers never reach standard output. The text stops
// right after "Password: ", since what follows differs: nothing for a piped password, a line feed
// for a hidden one.
const std::string kCredentials =
    "Enter Credentials (only used for creating the token not saved afterwards)\n"
    "Username: Password: ";
const std::string kUnauthorized =
    "Error: [GET /current/user][401] currentUserUnauthorized  &{Error:Unauthorized "
    "ErrorCode:401 ErrorDescription:you need to provide a valid access token or user "
    "credentials to access this api}\n";

// The second entry shows the HOME given to the program as a full path. The final line feed is the
// one printed after an answer, so the string can be repeated once for each time the menu is shown.
std::string locationMenu(const TempDir& home) {
  return "Where to put the config file?\n"
         "1. ./cli.json\n"
         "2. " +
         home.String() +
         "/.clarid/cli.json\n"
         "3. /etc/clarid/cli.json\n"
         "Enter a number: \n";
}

// The exact bytes of a written file: token before url, two blanks of indentation and no line feed
// at the end. The values go in unescaped, so they must need no JSON escaping.
std::string fileForm(const std::string& token, const std::string& url) {
  return "{\n  \"token\": \"" + token + "\",\n  \"url\": \"" + url + "\"\n}";
}

// Every entry below the folder, so a test can tell that a run left nothing behind.
std::vector<std::string> entriesBelow(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    found.push_back(fs::relative(entry.path(), folder).string());
  }
  // The iterator gives entries in no fixed order, so sorting makes the result comparable with a
  // literal list. Folders count as entries too, so even an empty folder left behind is noticed.
  std::sort(found.begin(), found.end());
  return found;
}

// Each test has its own server, home folder and working folder; a configuration file of
// the machine would be found by the wizard and overwritten, so the tests stay away.
class InitCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip raised in SetUp keeps the test body from running, so the program is never started on
    // such a machine.
    if (fs::exists("/etc/clarid/cli.json")) {
      GTEST_SKIP() << "/etc/clarid/cli.json exists on this machine and would be overwritten";
    }
  }

  // Left to each test rather than done in SetUp, because some need flags such as a password or a
  // delay.
  void startServer(std::vector<std::string> flags = {}) { server_.emplace(std::move(flags)); }

  // HOME and the working folder are different temporary folders, so the place where cli.json turns
  // up tells which location was used. Only `input` varies; the time limit stays at its default of
  // 20 seconds.
  Invocation init(Stdin input) const {
    Invocation invocation{
        {"init"}, BasicEnvironment(home_.String(), "tester"), work_.Path(), std::move(input)};
    return invocation;
  }

  std::string url() const { return server_->Url(); }

  // Empty until startServer; url() and the tests dereference it unchecked.
  std::optional<TestServer> server_;
  TempDir home_;
  TempDir work_;
};

TEST_F(InitCommand, TypedTokenWithPipedAnswersWritesTheWorkingFolderFile) {
  startServer();
  // Blanks around answers and an upper-case scheme: answers are trimmed and the scheme is
  // written back in lower case.
  const std::string input =
      "  HTTP://" + server_->HostPort() + " \n1\nshort\n" + server_->Token() + "\n1\n";
  const Outcome outcome = RunProgram(init(Stdin::Pipe(input)));
  // The whole screen is compared, so an extra prompt or line fails too. "short" has 5 characters
  // instead of 15, and its refusal follows the prompt directly because the answer is not echoed.
  EXPECT_EQ(outcome.out, kConnected + kTokenMenu +
                             "Application Token: A application token must have a length of 15 "
                             "characters\n\n"
                             "Application Token: \rValidating -> Success!\n\n" +
                             locationMenu(home_) + "Written config to: ./cli.json\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(work_.Read("cli.json"), fileForm(server_->Token(), url()));
  // Exactly 0600: the file holds a token, so no one but the owner may read it.
  EXPECT_EQ(fs::status(work_.Path() / "cli.json").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);

  // The version check, then the test message; the short token was never sent.
  const auto requests = server_->Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method + " " + requests[0].target, "GET /version");
  // No token has been entered when the address is checked, so the header must be absent rather
  // than empty.
  EXPECT_EQ(requests[0].Header("X-Clarid-Key"), std::nullopt);
  EXPECT_EQ(requests[1].method + " " + requests[1].target, "POST /message");
  EXPECT_EQ(requests[1].Header("X-Clarid-Key"), server_->Token());
  // A typed token is validated by sending a real message with it. Searching for single members
  // leaves their order in the body open.
  EXPECT_NE(requests[1].body.find(R"("message":"Test message from Clarid CLI")"), std::string::npos)
      << requests[1].body;
  EXPECT_NE(requests[1].body.find(R"("title":"Test message")"), std::string::npos);
}

TEST_F(InitCommand, RefusedTokenIsAskedAgain) {
  startServer();
  // Fifteen letters pass the length check, so this refusal has to come from the server.
  const std::string input = url() + "\n1\nAAAAAAAAAAAAAAA\n" + server_->Token() + "\n1\n";
  const Outcome outcome = RunProgram(init(Stdin::Pipe(input)));
  EXPECT_EQ(outcome.status, 0);
  EXPECT_NE(outcome.out.find("Application Token: \rValidating -> Failed\n"
                             "Error: [POST /message][401] createMessageUnauthorized  "),
            std::string::npos)
      << outcome.out;
  // Starts at the tail of the error text to pin what follows it: one empty line and the token
  // prompt again, without a return to the menu.
  EXPECT_NE(outcome.out.find("this api}\n\nApplication Token: \rValidating -> Success!\n"),
            std::string::npos)
      << outcome.out;
  EXPECT_EQ(work_.Read("cli.json"), fileForm(server_->Token(), url()));
}

TEST_F(InitCommand, CredentialsAfterAWrongPasswordCreateAnApplicationThatCanPush) {
  startServer();
  // In order: address, menu choice 2, a refused log-in, a log-in whose password has blanks around
  // it, an empty name that is refused, the name "Backups", an empty description and location 2.
  const std::string input = url() + "\n2\nadmin\nwrong\nadmin\n admin \n\nBackups\n\n2\n";
  const Outcome outcome = RunProgram(init(Stdin::Pipe(input)));
  const std::string home_file = home_.String() + "/.clarid/cli.json";
  // Piped, the password is a visible answer: no empty line follows it.
  EXPECT_EQ(outcome.out, kConnected + kTokenMenu + kCredentials + "\rAuthenticating -> Failed\n" +
                             kUnauthorized + kCredentials +
                             "\rAuthenticating -> Success!\n\n"
                             "Application name: Error Name may not be empty\n\n"
                             "Application name: Application description (can be empty): "
                             "\rCreating -> Success!\n\n" +
                             locationMenu(home_) + "Written config to: " + home_file + "\n");
  EXPECT_EQ(outcome.status, 0);

  const auto requests = server_->Requests();
  // The version check, two log-ins and the creation. A fifth request would mean that the new token
  // was also tried out with a message, which is expected only for typed tokens.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[3].method + " " + requests[3].target, "POST /application");
  EXPECT_NE(requests[3].body.find(R"("name":"Backups")"), std::string::npos) << requests[3].body;

  // The created token is not the one the server started with, and it pushes.
  const std::string written = home_.Read(".clarid/cli.json");
  EXPECT_EQ(written.find(server_->Token()), std::string::npos) << written;
  // Neither an address nor a token is passed and the working folder has no cli.json, so the push
  // can succeed only with what init wrote to the home folder.
  const Outcome push =
      RunProgram({{"push", "hello"}, BasicEnvironment(home_.String(), "tester"), work_.Path()});
  EXPECT_EQ(push.out, "message created\n");
  EXPECT_EQ(push.status, 0);
}

TEST_F(InitCommand, EveryRefusedAddressIsAskedAgain) {
  startServer();
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(testsupport::ClosedLoopbackPort());
  // The first four addresses are refused for their form, with no "Connecting" shown; the fourth
  // has a letter O in its port. The fifth is well formed but nobody listens there. After the good
  // one the input ends, so the run stops at the token menu with status 1.
  const std::string input =
      "localhost\nhttp:\nhttp://[::1\nhttp://127.0.0.1:8O80/\n" + closed + "\n" + url() + "\n";
  const Outcome outcome = RunProgram(init(Stdin::Pipe(input)));
  EXPECT_EQ(outcome.out,
            "Clarid URL: Error Add a scheme to the url (http:// or https://)\n\n"
            "Clarid URL: Error The host part of the url may not be empty\n\n"
            "Clarid URL: Error Could not parse URL: mismatch\n\n"
            "Clarid URL: Error Could not parse URL: invalid port \":8O80\" after host\n\n"
            "Clarid URL: \rConnecting -> Failed\n"
            "Error: Get \"" +
                closed + "/version\": connection refused\n\n" + kConnected + kTokenMenuPrompt +
                "EOF\n");
  EXPECT_EQ(outcome.status, 1);
}

TEST_F(InitCommand, LocationMenuAsksAgainUntilANumberInRange) {
  startServer();
  const std::string input = url() + "\n1\n" + server_->Token() + "\n0\n4\nx\n\n 2 \n";
  const Outcome outcome = RunProgram(init(Stdin::Pipe(input)));
  std::string menus;
  // Five menus for the answers 0, 4, x, an empty line and " 2 ": four refusals and the accepted
  // one, whose blanks are trimmed.
  for (int i = 0; i < 5; ++i) menus += locationMenu(home_);
  const std::string home_file = home_.String() + "/.clarid/cli.json";
  EXPECT_TRUE(outcome.out.ends_with(menus + "Written config to: " + home_file + "\n"))
      << outcome.out;
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(home_.Read(".clarid/cli.json"), fileForm(server_->Token(), url()));
  EXPECT_FALSE(fs::exists(work_.Path() / "cli.json"));
}

// The program runs in a mount namespace of its own whose /etc is a temporary folder, so
// the system's /etc is never written and no test running beside this one sees the file.
TEST_F(InitCommand, ThirdLocationIsTheSystemFile) {
  // The folder itself must be absent, not just the file, because the last check of this test takes
  // its existence as a sign that the real /etc was written.
  if (fs::exists("/etc/clarid")) GTEST_SKIP() << "/etc/clarid exists on this machine";
  startServer();
  TempDir etc;
  const fs::path input_file = work_.Write("answers", url() + "\n1\n" + server_->Token() + "\n3\n");
  const fs::path output_file = work_.Path() / "screen";
  // The words after the script become $0, $1 and $2: the folder to mount, the working folder and
  // the program. The && chain matters: if the mount fails, init never starts and cannot write the
  // real /etc. Private propagation keeps the mount from spreading out of the namespace. exec lets
  // the program take over the shell's process, so the pid waited for and killed below is its own.
  std::vector<std::string> words{"/usr/bin/unshare",
                                 "--mount",
                                 "--propagation",
                                 "private",
                                 "/bin/sh",
                                 "-c",
                                 "mount --bind \"$0\" /etc && cd \"$1\" && exec \"$2\" init",
                                 etc.String(),
                                 work_.String(),
                                 ProgramPath().string()};
  // posix_spawn wants a null-terminated array of pointers. They point into the strings of `words`,
  // which must therefore stay unchanged until the spawn; the same holds for `env` and `envp`.
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> env{"PATH=/usr/bin:/bin", "HOME=" + home_.String(), "USER=tester"};
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These files are opened in the child before unshare runs, so the descriptors stay valid after
  // /etc is replaced.
  posix_spawn_file_actions_addopen(&actions, 0, input_file.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output_file.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawn returns the error number itself instead of setting errno. The actions are released
  // before the assertion, which may leave the function.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(spawned, 0) << "cannot start unshare";
  int status = 0;
  // The server answers within milliseconds; a run that hangs is ended.
  for (int i = 0; i < 2000 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(10ms);
  }
  // The loop above allows 2000 steps of 10 ms, about 20 seconds. If it ended because the child was
  // reaped, this call returns -1 and `status` keeps its value; 0 means that the child still runs.
  if (::waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    FAIL() << "init in its own mount namespace did not end";
  }
  const std::string screen = work_.Read("screen");
  fs::remove(work_.Path() / "screen");
  fs::remove(input_file);
  // Without the first prompt the program is taken as never started, for example because making a
  // mount namespace needs rights this user lacks. That is a limit of the machine, so the test is
  // skipped rather than failed.
  if (!screen.starts_with("Clarid URL: ")) {
    GTEST_SKIP() << "no mount namespace can be made here (status " << status << ")";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << screen;
  EXPECT_TRUE(screen.ends_with("Written config to: /etc/clarid/cli.json\n")) << screen;
  // The bind mount makes /etc inside the namespace the same folder as `etc`, so the file stays
  // readable here after the namespace is gone.
  EXPECT_EQ(etc.Read("clarid/cli.json"), fileForm(server_->Token(), url()));
  EXPECT_FALSE(fs::exists("/etc/clarid")) << "the system's /etc was written";
}

TEST_F(InitCommand, ExistingHomeFileIsOverwrittenWithoutTheMenu) {
  startServer();
  home_.Write(".clarid/cli.json", R"({"token": "old", "url": "http://old.example"})");
  // No location is answered. If the menu appeared all the same, the input would end there and the
  // run would fail with status 1.
  const std::string input = url() + "\n1\n" + server_->Token() + "\n";
  const Outcome outcome = RunProgram(init(Stdin::Pipe(input)));
  EXPECT_EQ(outcome.out, kConnected + kTokenMenu +
                             "Application Token: \rValidating -> Success!\n\n"
                             "Written config to: " +
                             home_.String() + "/.clarid/cli.json\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(home_.Read(".clarid/cli.json"), fileForm(server_->Token(), url()));
}

// The client token of the file belongs to the receiving side, which init does not set up.
TEST_F(InitCommand, ClientTokenOfTheRewrittenFileIsKept) {
  startServer();
  home_.Write(".clarid/cli.json",
              R"({"token": "old", "url": "http://old", "clientToken": "Ckept"})");
  const std::string input = url() + "\n1\n" + server_->Token() + "\n";
  const Outcome outcome = RunProgram(init(Stdin::Pipe(input)));
  EXPECT_EQ(outcome.status, 0) << outcome.out;
  std::string form = fileForm(server_->Token(), url());
  // fileForm ends in a line feed and a closing brace, so two characters before the end is right
  // behind the url's value, where the extra member belongs.
  form.insert(form.size() - 2, ",\n  \"clientToken\": \"Ckept\"");
  EXPECT_EQ(home_.Read(".clarid/cli.json"), form);
}

// As root every folder can be written, so the write fails because the home file's
// folder is a regular file.
TEST_F(InitCommand, FailedWriteEndsWithStatusOneAndLeavesNothing) {
  startServer();
  home_.Write(".clarid", "not a folder");
  const std::string input = url() + "\n1\n" + server_->Token() + "\n2\n";
  const Outcome outcome = RunProgram(init(Stdin::Pipe(input)));
  // The two blanks are part of the expected text; the reason behind them is left open.
  EXPECT_TRUE(outcome.out.find(locationMenu(home_) + "Something went wrong:  ") !=
              std::string::npos)
      << outcome.out;
  EXPECT_EQ(outcome.out.find("Written config"), std::string::npos);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(home_.Read(".clarid"), "not a folder");
  // Only the blocking file may remain, so a half-written or temporary file in the home folder
  // would fail here.
  EXPECT_EQ(entriesBelow(home_.Path()), std::vector<std::string>{".clarid"});
  EXPECT_TRUE(entriesBelow(work_.Path()).empty());
}

// `answers` holds complete lines that lead up to one prompt, and `last_prompt` is the text
// expected right before "EOF". `name` becomes part of the test's name, so it may hold only letters
// and digits.
struct EndOfInputCase {
  std::string name;
  std::string answers;  // {url} and {token} are filled in
  std::string last_prompt;
};

// The fixture already derives from Test, so the parameter comes in through WithParamInterface
// instead of TestWithParam.
class EndOfInput : public InitCommand, public ::testing::WithParamInterface<EndOfInputCase> {};

TEST_P(EndOfInput, PrintsEofAndWritesNothing) {
  startServer();
  std::string answers = GetParam().answers;
  for (const auto& [key, value] :
       {std::pair<std::string, std::string>{"{url}", url()}, {"{token}", server_->Token()}}) {
    // Searches from the start after each replacement, so a value must not contain its own key or
    // the loop would not end.
    for (auto at = answers.find(key); at != std::string::npos; at = answers.find(key)) {
      answers.replace(at, key.size(), value);
    }
  }
  // The unfinished last answer is dropped, not taken.
  const Outcome outcome = RunProgram(init(Stdin::Pipe(answers + "unfinished")));
  EXPECT_TRUE(outcome.out.ends_with(GetParam().last_prompt + "EOF\n")) << outcome.out;
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(entriesBelow(home_.Path()).empty());
  EXPECT_TRUE(entriesBelow(work_.Path()).empty());
}

// One case for each prompt on the way through the wizard. "PipedPassword", for example, answers
// the address, choice 2 and the user name, so "unfinished" is what the password prompt receives.
// In "LocationMenu" the token is already validated, yet nothing may be written.
INSTANTIATE_TEST_SUITE_P(
    Prompts, EndOfInput,
    ::testing::Values(EndOfInputCase{"Address", "", "Clarid URL: "},
                      EndOfInputCase{"TokenMenu", "{url}\n", "Enter 1 or 2: "},
                      EndOfInputCase{"TypedToken", "{url}\n1\n", "Application Token: "},
                      EndOfInputCase{"Username", "{url}\n2\n", "Username: "},
                      EndOfInputCase{"PipedPassword", "{url}\n2\nadmin\n", "Password: "},
                      EndOfInputCase{"ApplicationName", "{url}\n2\nadmin\nadmin\n",
                                     "Application name: "},
                      EndOfInputCase{"Description", "{url}\n2\nadmin\nadmin\nApp\n",
                                     "Application description (can be empty): "},
                      EndOfInputCase{"LocationMenu", "{url}\n1\n{token}\n", "Enter a number: "}),
    [](const auto& info) { return info.param.name; });

// The program's terminal, opened through its standard input while it waits at a prompt.
class ProgramTerminal {
 public:
  // Searches /proc for a child of this test that runs the program under test and takes the first
  // match, so it must be built while exactly one such program runs.
  ProgramTerminal() {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::ifstream stat(entry.path() / "stat");
      std::string pid, name, state;
      pid_t parent = 0;
      // The line in stat begins with pid, name, state and parent pid. Entries that are not
      // processes fail to parse and are passed over.
      if (!(stat >> pid >> name >> state >> parent) || parent != ::getpid()) continue;
      std::error_code ec;
      // The executable is compared as well, because the test may have other children.
      if (fs::read_symlink(entry.path() / "exe", ec) != ProgramPath()) continue;
      // Opening fd/0 gives a descriptor of its own for the same terminal, so the settings can
      // still be read after the program has ended. O_NOCTTY keeps it from becoming the test's
      // controlling terminal, and O_CLOEXEC keeps it out of programs started later.
      fd_ = ::open((entry.path() / "fd/0").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      return;
    }
  }
  ~ProgramTerminal() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Open() const { return fd_ >= 0; }
  termios Settings() const {
    termios settings{};
    ::tcgetattr(fd_, &settings);
    return settings;
  }

 private:
  int fd_ = -1;
};

void expectSameSettings(const termios& before, const termios& after) {
  EXPECT_EQ(before.c_iflag, after.c_iflag);
  EXPECT_EQ(before.c_oflag, after.c_oflag);
  EXPECT_EQ(before.c_cflag, after.c_cflag);
  EXPECT_EQ(before.c_lflag, after.c_lflag);
  // The control characters are a plain array, which would be compared by address; the vectors
  // compare them by value.
  EXPECT_EQ(std::vector<cc_t>(before.c_cc, before.c_cc + NCCS),
            std::vector<cc_t>(after.c_cc, after.c_cc + NCCS));
}

// Waits, in bounded steps, until the terminal's echo is off: a password typed before
// that would be echoed by the terminal itself.
bool waitForEchoOff(const ProgramTerminal& terminal) {
  // At most 1000 steps of 5 ms, about 5 seconds.
  for (int i = 0; i < 1000; ++i) {
    if ((terminal.Settings().c_lflag & ECHO) == 0) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

TEST_F(InitCommand, PasswordOnATerminalIsNotEchoedAndTheSettingsComeBack) {
  // The password differs from the user name "admin", which the terminal does show; otherwise its
  // absence there could not be checked.
  startServer({"--pass", "s3cret-pass"});
  Process program(init(Stdin::Terminal()));
  ASSERT_TRUE(program.WaitForOutput("Clarid URL: ", 10s)) << program.Out();
  program.Write(url() + "\n2\n");
  ASSERT_TRUE(program.WaitForOutput("Username: ", 10s)) << program.Out();
  ProgramTerminal terminal;
  ASSERT_TRUE(terminal.Open());
  const termios before = terminal.Settings();
  // Were echo off from the start, waitForEchoOff would return at once and prove nothing about the
  // password prompt.
  ASSERT_TRUE(before.c_lflag & ECHO);

  program.Write("admin\n");
  ASSERT_TRUE(program.WaitForOutput("Password: ", 10s)) << program.Out();
  ASSERT_TRUE(waitForEchoOff(terminal)) << "echo stayed on while the password was read";
  program.Write("wrong-secret\n");
  // The hidden password is followed by an empty line, then the refusal and the
  // credentials line again.
  const std::string refused =
      kCredentials + "\n\rAuthenticating -> Failed\n" + kUnauthorized + kCredentials;
  // WaitForOutput searches from the start of the output, so "Username: " alone would match the
  // first round. Cutting the 10 characters of "Password: " stops the wait at the second user name
  // prompt, where echo must be back on.
  ASSERT_TRUE(program.WaitForOutput(refused.substr(0, refused.size() - 10), 10s)) << program.Out();
  expectSameSettings(before, terminal.Settings());

  program.Write("admin\n");
  ASSERT_TRUE(program.WaitForOutput(refused, 10s)) << program.Out();
  ASSERT_TRUE(waitForEchoOff(terminal));
  program.Write("s3cret-pass\n");
  ASSERT_TRUE(program.WaitForOutput("Application name: ", 10s)) << program.Out();
  expectSameSettings(before, terminal.Settings());

  // The name, an empty description and location 1, typed ahead in one go.
  program.Write("Terminal app\n\n1\n");
  const Outcome outcome = program.Finish();
  EXPECT_EQ(outcome.status, 0) << outcome.out;
  EXPECT_NE(outcome.out.find(refused + "\n\rAuthenticating -> Success!\n\nApplication name: "),
            std::string::npos)
      << outcome.out;
  // The terminal shows the visible answers, never a password.
  EXPECT_NE(outcome.terminal.find("admin"), std::string::npos) << outcome.terminal;
  EXPECT_NE(outcome.terminal.find("Terminal app"), std::string::npos) << outcome.terminal;
  EXPECT_EQ(outcome.terminal.find("wrong-secret"), std::string::npos) << outcome.terminal;
  // Searching for the first part only also catches a password that was echoed in part.
  EXPECT_EQ(outcome.terminal.find("s3cret"), std::string::npos) << outcome.terminal;
  expectSameSettings(before, terminal.Settings());
}

// An interrupt at the hidden prompt ends the program as usual, and the terminal gets
// its echo back: a user must never be left typing blind.
TEST_F(InitCommand, InterruptAtThePasswordPromptRestoresTheTerminal) {
  startServer({});
  // Both signals run against the same server and folders; as neither run may write a file, the
  // second starts from the same state as the first.
  for (const int signal_number : {SIGINT, SIGTERM}) {
    Process program(init(Stdin::Terminal()));
    ASSERT_TRUE(program.WaitForOutput("Clarid URL: ", 10s)) << program.Out();
    program.Write(url() + "\n2\n");
    ASSERT_TRUE(program.WaitForOutput("Username: ", 10s)) << program.Out();
    ProgramTerminal terminal;
    ASSERT_TRUE(terminal.Open());
    const termios before = terminal.Settings();
    program.Write("admin\n");
    ASSERT_TRUE(program.WaitForOutput("Password: ", 10s)) << program.Out();
    ASSERT_TRUE(waitForEchoOff(terminal));
    // Sent only once echo is off, so that there is a changed setting to restore.
    program.Signal(signal_number);
    ASSERT_TRUE(program.WaitForExit(10s));
    // 130 for SIGINT and 143 for SIGTERM.
    EXPECT_EQ(program.Finish().status, 128 + signal_number);
    expectSameSettings(before, terminal.Settings());
    EXPECT_TRUE(entriesBelow(home_.Path()).empty());
  }
}

TEST_F(InitCommand, SlowServerShowsSpinnerFramesBeforeTheOutcome) {
  // With 350 ms for an answer and a frame every 100 ms, the two frames looked for below have time
  // to appear.
  startServer({"--delay-ms", "350"});
  const Outcome outcome =
      RunProgram(init(Stdin::Pipe(url() + "\n1\n" + server_->Token() + "\n1\n")));
  EXPECT_EQ(outcome.status, 0);
  // Drawn every 100 ms: at least the first frames, in order, then the outcome over them.
  const std::string frames = "\rConnecting\x1b[m \u280B \rConnecting\x1b[m \u2819 ";
  const auto drawn = outcome.out.find("Clarid URL: " + frames);
  ASSERT_NE(drawn, std::string::npos) << outcome.out;
  const auto success = outcome.out.find("\rConnecting -> Success!\n");
  ASSERT_NE(success, std::string::npos);
  EXPECT_LT(drawn, success);
  // "Clarid URL: " has 12 characters, so the range runs from the first frame to the outcome.
  // Without a line feed in it, all frames were drawn over one another on a single line.
  EXPECT_EQ(outcome.out.substr(drawn + 12, success - drawn - 12).find('\n'), std::string::npos);
  EXPECT_NE(outcome.out.find("Application Token: \rValidating\x1b[m \u280B "), std::string::npos);
}

}  // namespace
}  // namespace clarid::e2e
