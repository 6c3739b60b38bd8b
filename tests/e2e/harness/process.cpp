/*
 * Runs a program as a child process with its standard streams connected to pipes, a file, the null
 * device or a pseudo-terminal, and collects what it writes. The constructor forks and starts the
 * child; from then on Pump moves data in both directions and notices the exit. No thread works in
 * the background, so input and output advance only while a caller is inside a method that pumps.
 * Finish drives this to the end or to the deadline, kills a child that is still running then, and
 * returns the collected Outcome.
 */
#include "harness/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "harness/temp_dir.hpp"

#ifndef CLARID_PROGRAM
#error "CLARID_PROGRAM must name the program under test"
#endif

namespace clarid::e2e {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

[[noreturn]] void ThrowErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Drain reads until nothing is left, so a blocking descriptor would hang it on a quiet but open
// stream.
void SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) ThrowErrno("fcntl");
}

struct Pipe {
  int read = -1;
  int write = -1;
};

// Close-on-exec matters when two Process objects live at once: a second child that inherited the
// first one's stdin write end would keep the first from seeing the end of its input.
Pipe MakePipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) ThrowErrno("pipe2");
  return {fds[0], fds[1]};
}

// Opens a pseudo-terminal; returns the master and the slave.
std::pair<int, int> MakeTerminal() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) ThrowErrno("posix_openpt");
  if (grantpt(master) != 0 || unlockpt(master) != 0) ThrowErrno("grantpt");
  char name[128];
  if (ptsname_r(master, name, sizeof name) != 0) ThrowErrno("ptsname_r");
  const int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) ThrowErrno("open pts");
  return {master, slave};
}

// A regular file holding `bytes`, opened for reading and already unlinked.
int MakeInputFile(const std::string& bytes) {
  TempDir dir;
  const auto path = dir.Write("stdin", bytes);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowErrno("open stdin file");
  return fd;
}

// Reads what is there; returns false at the end of the stream.
bool Drain(int fd, std::string& into) {
  char buffer[4096];
  while (true) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    return false;  // end of the stream, or EIO once the terminal's last user has gone
  }
}

}  // namespace

std::filesystem::path ProgramPath() { return CLARID_PROGRAM; }

// The child gets exactly these variables, since execve receives only the invocation's map and
// nothing of the test's own environment. An empty home or user leaves its variable unset rather
// than set to an empty string.
std::map<std::string, std::string> BasicEnvironment(const std::string& home,
                                                    const std::string& user) {
  std::map<std::string, std::string> env{{"PATH", "/usr/local/bin:/usr/bin:/bin"}};
  if (!home.empty()) env["HOME"] = home;
  if (!user.empty()) env["USER"] = user;
  return env;
}

Process::Process(const Invocation& invocation) {
  // A program that ends before reading its input must not end the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  // The time limit counts from construction, not from the call to Finish.
  deadline_ = Clock::now() + invocation.time_limit;

  int child_stdin = -1;
  int slave = -1;
  switch (invocation.input.kind) {
    case Stdin::Kind::Pipe:
    case Stdin::Kind::OpenPipe: {
      const Pipe input = MakePipe();
      child_stdin = input.read;
      stdin_fd_ = input.write;
      pending_input_ = invocation.input.bytes;
      close_stdin_after_pending_ = invocation.input.kind == Stdin::Kind::Pipe;
      break;
    }
    case Stdin::Kind::RegularFile:
      child_stdin = MakeInputFile(invocation.input.bytes);
      break;
    case Stdin::Kind::NullDevice:
      child_stdin = open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (child_stdin < 0) ThrowErrno("open /dev/null");
      break;
    case Stdin::Kind::Terminal: {
      auto [master, pts] = MakeTerminal();
      terminal_fd_ = master;
      slave = pts;
      child_stdin = pts;
      pending_input_ = invocation.input.bytes;
      break;
    }
  }
  const Pipe out = MakePipe();
  const Pipe err = MakePipe();

  // Everything the child needs is made before fork: after it only async-signal-safe calls.
  std::vector<std::string> words{
      (invocation.program.empty() ? ProgramPath() : invocation.program).string()};
  words.insert(words.end(), invocation.args.begin(), invocation.args.end());
  // The pointers are taken only after `words` has its final size, because growth could move the
  // strings they point into.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_entries;
  for (const auto& [name, value] : invocation.env) env_entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : env_entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string cwd = invocation.cwd.string();

  pid_ = fork();
  if (pid_ < 0) ThrowErrno("fork");
  if (pid_ == 0) {
    if (slave >= 0) {
      // Only a session leader can acquire a controlling terminal, so setsid has to come before the
      // ioctl.
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
    }
    // The copies made by dup2 lose the close-on-exec flag, so 0, 1 and 2 survive execve while the
    // originals close. Status 126 means this setup failed, 127 that execve did.
    if (dup2(child_stdin, 0) < 0 || dup2(out.write, 1) < 0 || dup2(err.write, 2) < 0) _exit(126);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // While the parent held its own copies of the write ends, Drain would never see the end of out
  // or err.
  close(child_stdin);
  close(out.write);
  close(err.write);
  out_fd_ = out.read;
  err_fd_ = err.read;
  for (int fd : {stdin_fd_, out_fd_, err_fd_, terminal_fd_}) {
    if (fd >= 0) SetNonBlocking(fd);
  }
  // Sends the first input at once, so several objects constructed in a row have their programs
  // working side by side before any Finish.
  Pump(milliseconds(0));
}

Process::~Process() {
  if (!exited_) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  for (int* fd : {&stdin_fd_, &out_fd_, &err_fd_, &terminal_fd_}) CloseFd(*fd);
}

void Process::CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void Process::Write(std::string_view bytes) {
  pending_input_.append(bytes);
  Pump(milliseconds(0));
}

// For a pipe, the close waits until Pump has written all pending input.
void Process::CloseStdin() {
  if (terminal_fd_ >= 0) {
    Write("\x04");  // the end-of-input key of a terminal in line mode
    return;
  }
  close_stdin_after_pending_ = true;
  Pump(milliseconds(0));
}

void Process::Signal(int signal_number) {
  // Once reaped, the process number may belong to another process, hence the check of exited_.
  if (!exited_ && pid_ > 0) ::kill(pid_, signal_number);
}

bool Process::Reap(bool block) {
  if (exited_) return true;
  int wait_status = 0;
  pid_t done;
  do {
    done = waitpid(pid_, &wait_status, block ? 0 : WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done != pid_) return false;
  exited_ = true;
  if (WIFEXITED(wait_status)) status_ = WEXITSTATUS(wait_status);
  // A death by signal follows the shell's convention: SIGKILL, number 9, gives 137.
  if (WIFSIGNALED(wait_status)) status_ = 128 + WTERMSIG(wait_status);
  return true;
}

void Process::Pump(milliseconds limit) {
  const int input_fd = stdin_fd_ >= 0 ? stdin_fd_ : terminal_fd_;
  if (input_fd >= 0 && !pending_input_.empty()) {
    const ssize_t n = write(input_fd, pending_input_.data(), pending_input_.size());
    // A partial write keeps the rest for the next round: if 4096 of 10000 bytes are taken, 5904
    // stay pending. A full pipe leaves everything pending, while EPIPE drops it because no reader
    // remains.
    if (n > 0) pending_input_.erase(0, static_cast<std::size_t>(n));
    if (n < 0 && errno == EPIPE) pending_input_.clear();
  }
  if (stdin_fd_ >= 0 && pending_input_.empty() && close_stdin_after_pending_) CloseFd(stdin_fd_);

  std::vector<pollfd> watched;
  for (int fd : {out_fd_, err_fd_, terminal_fd_}) {
    if (fd >= 0) watched.push_back({fd, POLLIN, 0});
  }
  // Watched only with input pending; an idle pipe is nearly always writable and would make poll
  // return immediately, turning the waits into busy loops.
  if (stdin_fd_ >= 0 && !pending_input_.empty()) watched.push_back({stdin_fd_, POLLOUT, 0});
  // Slices of 10 ms notice the end of the program, which no descriptor reports.
  const int wait_ms = static_cast<int>(std::min<milliseconds::rep>(limit.count(), 10));
  if (!watched.empty()) {
    poll(watched.data(), watched.size(), wait_ms);
  } else if (wait_ms > 0) {
    usleep(static_cast<useconds_t>(wait_ms) * 1000);
  }
  if (out_fd_ >= 0 && !Drain(out_fd_, out_)) CloseFd(out_fd_);
  if (err_fd_ >= 0 && !Drain(err_fd_, err_)) CloseFd(err_fd_);
  // The terminal stays open until the program has exited, since a program that closed it can open
  // it again.
  if (terminal_fd_ >= 0 && !Drain(terminal_fd_, terminal_) && exited_) CloseFd(terminal_fd_);
  Reap(false);
}

bool Process::WaitForOutput(std::string_view text, milliseconds limit) {
  return WaitFor(out_, out_fd_, text, limit);
}

bool Process::WaitForError(std::string_view text, milliseconds limit) {
  return WaitFor(err_, err_fd_, text, limit);
}

// `captured` and `fd` refer to members that Pump updates, so the loop sees new output and a closed
// stream. The search covers everything since the start, so text that arrived earlier matches at
// once.
bool Process::WaitFor(const std::string& captured, const int& fd, std::string_view text,
                      milliseconds limit) {
  const auto until = std::min(Clock::now() + limit, deadline_);
  while (captured.find(text) == std::string::npos) {
    if (exited_ && fd < 0) return false;
    const auto now = Clock::now();
    if (now >= until) return false;
    Pump(std::chrono::duration_cast<milliseconds>(until - now));
  }
  return true;
}

bool Process::WaitForExit(milliseconds limit) {
  const auto until = std::min(Clock::now() + limit, deadline_);
  // Exit alone is not enough: output may still sit in the pipes, so both must reach their end too.
  while (!exited_ || out_fd_ >= 0 || err_fd_ >= 0) {
    const auto now = Clock::now();
    if (now >= until) return false;
    Pump(std::chrono::duration_cast<milliseconds>(until - now));
  }
  return true;
}

Outcome Process::Finish() {
  const auto left = std::chrono::duration_cast<milliseconds>(deadline_ - Clock::now());
  if (!WaitForExit(std::max(left, milliseconds(0)))) {
    // If the program has exited but a descendant still holds out or err open, the wait fails
    // without counting as a timeout.
    if (!exited_) {
      timed_out_ = true;
      kill(pid_, SIGKILL);
      Reap(true);
    }
    // Collects what the program wrote before it was killed.
    Pump(milliseconds(0));
  }
  if (terminal_fd_ >= 0) Drain(terminal_fd_, terminal_);
  return Outcome{out_, err_, terminal_, status_, timed_out_};
}

Outcome RunProgram(const Invocation& invocation) { return Process(invocation).Finish(); }

}  // namespace clarid::e2e
