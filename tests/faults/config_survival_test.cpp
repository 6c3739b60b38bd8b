// The configuration file under SIGKILL: a child process writes the file while this test
// stops it at every system call it makes, entry and exit, and kills it there. Whenever it
// dies, the file must be the old one or the new one, byte for byte, never a mix or a stub.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "config/readwrite.hpp"

namespace clarid::config {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Runs WriteConfig in a traced child and kills it at its `stop`-th system-call stop.
// Returns whether the child finished before that stop came.
bool writeAndKillAt(int stop, const std::string& path, const Config& record) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::raise(SIGSTOP);
    const bool written = static_cast<bool>(WriteConfig(path, record));
    ::_exit(written ? 0 : 2);
  }
  int status = 0;
  ::waitpid(child, &status, 0);  // stopped by its own SIGSTOP
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr,
           reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
  for (int seen = 0;;) {
    ::ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "WriteConfig failed";
      return true;
    }
    if (WIFSTOPPED(status) && WSTOPSIG(status) == (SIGTRAP | 0x80) && ++seen == stop) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return false;
    }
  }
}

struct SurvivalCase {
  std::string name;
  std::optional<std::string> old_file;  // none: no file before the write
};

void PrintTo(const SurvivalCase& c, std::ostream* os) { *os << c.name; }

class ConfigSurvivesKill : public ::testing::TestWithParam<SurvivalCase> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/clarid-survival-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_;
};

TEST_P(ConfigSurvivesKill, AtEverySystemCall) {
  const Config record{.Token = "AbCdEfGhIjKlMnO", .URL = "http://127.0.0.1:8080/notify"};
  const fs::path path = folder_ / ".clarid" / "cli.json";

  // The new file as an undisturbed write leaves it.
  ASSERT_TRUE(WriteConfig(path.string(), record));
  const std::string written = *readFile(path);
  fs::remove_all(folder_ / ".clarid");

  int kills = 0;
  for (int stop = 1; stop < 10000; ++stop) {
    fs::remove_all(folder_ / ".clarid");
    if (GetParam().old_file) {
      fs::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << *GetParam().old_file;
    }
    const bool finished = writeAndKillAt(stop, path.string(), record);
    const std::optional<std::string> now = readFile(path);
    if (finished) {
      EXPECT_EQ(now, written) << "after an undisturbed write";
      break;
    }
    ++kills;
    const bool whole = now == GetParam().old_file || now == written;
    EXPECT_TRUE(whole) << "killed at system-call stop " << stop << ", the file holds '"
                       << now.value_or("<none>") << "'";
    if (!whole) break;
  }
  // A write makes a dozen or so system calls; every one was a place to die.
  EXPECT_GE(kills, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConfigSurvivesKill,
    ::testing::Values(
        SurvivalCase{"ReplacesAnOldFile",
                     std::string("{\n  \"token\": \"OldToken\",\n  \"url\": \"http://old\"\n}")},
        SurvivalCase{"CreatesTheFirstFile", std::nullopt}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace clarid::config
