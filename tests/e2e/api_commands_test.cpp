// The commands on the server's API as a user runs them, against the loopback test server,
// from a fresh shell to a watcher that receives a script's message: an application's
// token that push accepts, a client token kept with --save that watch then uses, the
// stored messages as JSON, and the store emptied only with --yes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include <boost/json.hpp>

#include "harness/process.hpp"
#include "harness/temp_dir.hpp"
#include "support/test_server.hpp"

namespace clarid::e2e {
namespace {

using namespace std::chrono_literals;
using clarid::testsupport::TestServer;

constexpr std::string_view kPassword = "Adm1n-pw";

TEST(ApiCommandsTest, FromAFreshShellToAWatcherThatReceives) {
  const TestServer server({"--user", "admin", "--pass", std::string(kPassword)});
  const TempDir home;
  home.Write(".clarid/cli.json",
             R"({"token": ")" + server.Token() + R"(", "url": ")" + server.Url() + R"("})");
  // As init leaves it: only its owner may read it, as a file that keeps a client token must.
  ASSERT_EQ(::chmod((home.String() + "/.clarid/cli.json").c_str(), 0600), 0);
  auto env = BasicEnvironment(home.String(), "tester");
  env["TZ"] = "UTC";
  env["CLARID_USER"] = "admin";
  env["CLARID_PASSWORD"] = std::string(kPassword);
  const auto run = [&](std::vector<std::string> args, std::map<std::string, std::string> with) {
    Invocation invocation{.args = std::move(args), .env = std::move(with), .cwd = home.Path()};
    return RunProgram(invocation);
  };

  const Outcome created = run({"app", "create", "backup", "--json"}, env);
  ASSERT_EQ(created.status, 0) << created.err;
  const std::string app_token(boost::json::parse(created.out).at("token").as_string());
  ASSERT_FALSE(app_token.empty());

  const Outcome saved = run({"client", "create", "laptop", "--save"}, env);
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_NE(home.Read(".clarid/cli.json").find(R"("clientToken": ")"), std::string::npos);

  const Outcome clients = run({"client", "list", "--json"}, env);
  ASSERT_EQ(clients.status, 0) << clients.err;
  const auto client_id = boost::json::parse(clients.out).as_array().at(0).at("id").as_int64();
  const Outcome renamed =
      run({"client", "update", std::to_string(client_id), "--name", "desk"}, env);
  EXPECT_EQ(renamed.status, 0) << renamed.err;
  EXPECT_NE(renamed.out.find("desk"), std::string::npos) << renamed.out;

  // The watcher takes the kept client token; no user is set for it.
  auto watcher_env = BasicEnvironment(home.String(), "tester");
  watcher_env["TZ"] = "UTC";
  Process watcher({.args = {"watch"}, .env = watcher_env, .cwd = home.Path()});
  for (int i = 0; i < 500; ++i) {
    bool subscribed = false;
    for (const auto& request : server.Requests()) subscribed |= request.target == "/stream";
    if (subscribed) break;
    std::this_thread::sleep_for(10ms);
  }
  const Outcome pushed = run({"push", "--token", app_token, "-t", "Backup", "done"}, watcher_env);
  ASSERT_EQ(pushed.out, "message created\n") << pushed.err;
  EXPECT_TRUE(watcher.WaitForOutput("Backup: done", 10s)) << watcher.Out() << watcher.Err();
  watcher.Signal(SIGTERM);
  EXPECT_EQ(watcher.Finish().status, 0);

  const Outcome listed = run({"message", "list", "--json"}, watcher_env);
  ASSERT_EQ(listed.status, 0) << listed.err;
  const boost::json::array messages = boost::json::parse(listed.out).as_array();
  ASSERT_EQ(messages.size(), 1u) << listed.out;
  EXPECT_EQ(messages[0].at("message").as_string(), "done");

  const Outcome refused = run({"message", "delete", "--all"}, watcher_env);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "clarid message delete --all: give --yes to delete without being asked (no terminal "
            "to ask on)\n");
  const Outcome emptied = run({"message", "delete", "--all", "--yes"}, watcher_env);
  EXPECT_EQ(emptied.out, "deleted every message\n") << emptied.err;
  EXPECT_EQ(run({"message", "list", "--json"}, watcher_env).out, "[]\n");

  // A refusal names the status and the server's words; the password shows nowhere.
  env["CLARID_PASSWORD"] = "wrong";
  const Outcome wrong = run({"user", "me"}, env);
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.err.rfind("clarid user me: 401 Unauthorized: ", 0), 0u) << wrong.err;
  for (const Outcome* outcome : {&created, &saved, &listed, &emptied}) {
    EXPECT_EQ(outcome->out.find(kPassword), std::string::npos);
    EXPECT_EQ(outcome->err.find(kPassword), std::string::npos);
  }
}

}  // namespace
}  // namespace clarid::e2e
