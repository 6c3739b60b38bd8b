// Two `init` runs that write the same configuration file at the same moment, each with
// its own server and token: whichever wins, the file is one whole file of one of them,
// and no temporary file is left beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "harness/process.hpp"
#include "harness/temp_dir.hpp"
#include "support/test_server.hpp"

namespace clarid::e2e {
namespace {

namespace fs = std::filesystem;
using clarid::testsupport::TestServer;

std::string fileForm(const TestServer& server) {
  return "{\n  \"token\": \"" + server.Token() + "\",\n  \"url\": \"" + server.Url() + "\"\n}";
}

TEST(InitRace, TwoRunsLeaveOneWholeFile) {
  if (fs::exists("/etc/clarid/cli.json")) GTEST_SKIP() << "a machine-wide file would be used";
  TestServer first;
  TestServer second;
  TempDir home;
  constexpr int kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    TempDir work;
    std::vector<std::unique_ptr<Process>> runs;
    for (const TestServer* server : {&first, &second}) {
      Invocation invocation;
      invocation.args = {"init"};
      invocation.env = BasicEnvironment(home.String(), "tester");
      invocation.cwd = work.Path();
      // Address, "enter a token", the token, and the working folder's file when asked.
      invocation.input = Stdin::Pipe(server->Url() + "\n1\n" + server->Token() + "\n1\n");
      runs.push_back(std::make_unique<Process>(invocation));
    }
    for (auto& run : runs) {
      const Outcome outcome = run->Finish();
      EXPECT_EQ(outcome.status, 0) << outcome.out;
      EXPECT_TRUE(outcome.out.ends_with("Written config to: ./cli.json\n")) << outcome.out;
    }
    const std::string file = work.Read("cli.json");
    EXPECT_TRUE(file == fileForm(first) || file == fileForm(second))
        << "round " << round << " left '" << file << "'";
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(work.Path())) {
      entries.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(entries, std::vector<std::string>{"cli.json"}) << "round " << round;
  }
}

}  // namespace
}  // namespace clarid::e2e
