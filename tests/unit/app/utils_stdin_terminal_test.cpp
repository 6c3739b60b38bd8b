// The real terminal and ticker of the program, over this test process's own fd 0.
#include "utils/stdin_terminal.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "utils/readfromstdin.hpp"
#include "utils/steady_ticker.hpp"
#include "utils_fakes.hpp"

namespace clarid {
namespace {

// Puts `fd` in the place of standard input for the life of the object.
class StdinReplaced {
 public:
  // Takes ownership of `fd`: it is closed once fd 0 is a copy of it, so callers must not close it
  // again. The old standard input is saved by the initializer, before dup2 puts `fd` over it. `fd`
  // must not be 0 itself, since dup2 would then change nothing and close would shut standard
  // input.
  explicit StdinReplaced(int fd) : saved_(dup(STDIN_FILENO)) {
    EXPECT_GE(dup2(fd, STDIN_FILENO), 0);
    close(fd);
  }
  ~StdinReplaced() {
    // dup2 also works when the test has closed fd 0 in the meantime, as the last block of
    // TellsWhatStandardInputIs does.
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

std::filesystem::path TempFile(const std::string& content) {
  // mkstemp writes the name it chose over the six X's, so it needs a writable string, and
  // `pattern` holds the real path afterwards. The caller removes the file.
  std::string pattern = (std::filesystem::temp_directory_path() / "clarid-stdin-XXXXXX").string();
  const int fd = mkstemp(pattern.data());
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  close(fd);
  return pattern;
}

// The master and slave sides of a new pseudo-terminal.
std::pair<int, int> OpenTerminal() {
  // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  // Both calls have to precede the opening of the slave side.
  EXPECT_EQ(grantpt(master), 0);
  EXPECT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  EXPECT_GE(slave, 0);
  return {master, slave};
}

TEST(StdinTerminal, TellsWhatStandardInputIs) {
  StringInput unused;
  // One object serves all the blocks below, so the kind has to be looked up on every call and not
  // remembered from construction.
  StdinTerminal terminal(unused);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  {
    StdinReplaced replaced(pipe_fds[0]);
    EXPECT_EQ(terminal.StdinKind(), InputKind::kPipe);
  }
  // Only the write end is left to close; StdinReplaced has closed the read end. The socket pair
  // below is handled the same way.
  close(pipe_fds[1]);

  const auto file = TempFile("x");
  {
    StdinReplaced replaced(open(file.c_str(), O_RDONLY));
    EXPECT_EQ(terminal.StdinKind(), InputKind::kRegularFile);
  }
  std::filesystem::remove(file);
  {
    StdinReplaced replaced(open("/dev/null", O_RDONLY));
    EXPECT_EQ(terminal.StdinKind(), InputKind::kOther);
  }
  {
    // A directory can be opened for reading too, but it is not a regular file.
    StdinReplaced replaced(open(std::filesystem::temp_directory_path().c_str(), O_RDONLY));
    EXPECT_EQ(terminal.StdinKind(), InputKind::kOther);
  }
  int socket_fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, socket_fds), 0);
  {
    StdinReplaced replaced(socket_fds[0]);
    EXPECT_EQ(terminal.StdinKind(), InputKind::kOther);
  }
  close(socket_fds[1]);
  auto [master, slave] = OpenTerminal();
  {
    StdinReplaced replaced(slave);
    EXPECT_EQ(terminal.StdinKind(), InputKind::kTerminal);
  }
  // The master stays open until the check is done, because closing it hangs up the slave.
  close(master);
  {
    // The copy is only there for StdinReplaced to consume. Fd 0 may be closed only after
    // `replaced` has saved the original; the other way round there would be nothing left to
    // restore.
    const int closed = dup(STDIN_FILENO);
    StdinReplaced replaced(closed);
    close(STDIN_FILENO);
    EXPECT_EQ(terminal.StdinKind(), InputKind::kUnknown);
  }
}

// A pipe whose writer keeps it open is read until the writer closes it.
TEST(StdinTerminal, ReadFromWaitsForTheEndOfAPipe) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  StdinReplaced replaced(pipe_fds[0]);
  FdInput in(STDIN_FILENO);
  StdinTerminal terminal(in);
  testsupport::FakeWorld world;
  // Input and terminal are the real ones over fd 0; everything else is borrowed from the fake
  // world.
  Io io{in, world.out, world.err, terminal, world.ticker, world.io.getenv, world.io.exit};

  std::thread writer([fd = pipe_fds[1]] {
    EXPECT_EQ(write(fd, "first ", 6), 6);
    EXPECT_EQ(write(fd, "second\n", 7), 7);
    // This is the last write end of the pipe, so closing it is what gives ReadFrom its end of
    // input. Without it the test would hang.
    close(fd);
  });
  EXPECT_EQ(ReadFrom(io), "first second\n");
  writer.join();
}

TEST(StdinTerminal, SecretLineIsNotEchoedAndSettingsComeBack) {
  auto [master, slave] = OpenTerminal();
  StdinReplaced replaced(slave);
  termios before{};
  ASSERT_EQ(tcgetattr(STDIN_FILENO, &before), 0);
  // With echo already off, the waiting loop below would end at once and the test would prove
  // nothing.
  ASSERT_TRUE(before.c_lflag & ECHO);

  FdInput in(STDIN_FILENO);
  StdinTerminal terminal(in);
  std::optional<std::string> secret;
  // ReadSecretLine blocks until a line is typed, so it runs on its own thread. `secret` is looked
  // at only after the join and needs no lock.
  std::thread reader([&] { secret = terminal.ReadSecretLine(); });
  // Typed only once echo is off, as a user types after the prompt.
  for (termios now{}; tcgetattr(STDIN_FILENO, &now) == 0 && (now.c_lflag & ECHO);) {
    std::this_thread::yield();
  }
  // Enter sends a carriage return; it ends the line and is not part of it.
  ASSERT_EQ(write(master, "s3cr3t\r", 7), 7);
  reader.join();
  EXPECT_EQ(secret, "s3cr3t");

  termios after{};
  ASSERT_EQ(tcgetattr(STDIN_FILENO, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  // Nothing typed came back on the terminal.
  fcntl(master, F_SETFL, O_NONBLOCK);
  // With nothing to read, the non-blocking read returns -1 at once where a blocking one would
  // hang. An echo would give a positive count.
  char echoed[64];
  EXPECT_LE(read(master, echoed, sizeof echoed), 0);
  close(master);
}

TEST(StdinTerminal, NoSecretWithoutATerminal) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  StdinReplaced replaced(pipe_fds[0]);
  StringInput in("visible\n");
  StdinTerminal terminal(in);
  EXPECT_EQ(terminal.ReadSecretLine(), std::nullopt);
  EXPECT_EQ(in.Taken(), 0u);  // the line is left for the visible reader
  close(pipe_fds[1]);
}

// The interval of an hour means that a lost notification hangs the test and cannot pass for a
// timeout. WaitFor hands the subscriber a callback first and an empty function at the end.
TEST(SteadyTicker, ReturnsAsSoonAsItIsToldOfAChange) {
  SteadyTicker ticker;
  std::atomic<bool> ready{false};
  std::mutex mutex;
  std::function<void()> notify;
  std::thread worker;
  const bool is_ready = ticker.WaitFor(
      std::chrono::hours(1), [&] { return ready.load(); },
      [&](const std::function<void()>& subscriber) {
        // Held while the worker is started, so the worker cannot run before `notify` is stored and
        // this call is over. It also keeps the callback from being cleared while the worker calls
        // it.
        std::lock_guard lock(mutex);
        notify = subscriber;
        if (notify && !worker.joinable()) {
          worker = std::thread([&] {
            std::lock_guard lock(mutex);
            ready = true;
            if (notify) notify();
          });
        }
      });
  worker.join();
  EXPECT_TRUE(is_ready);
  EXPECT_FALSE(notify);  // unsubscribed before returning
}

// The condition never holds and the callback is thrown away, so only the interval can end the
// wait.
TEST(SteadyTicker, ReportsNotReadyWhenTheIntervalPasses) {
  SteadyTicker ticker;
  EXPECT_FALSE(ticker.WaitFor(
      std::chrono::milliseconds(1), [] { return false; }, [](const std::function<void()>&) {}));
}

}  // namespace
}  // namespace clarid
