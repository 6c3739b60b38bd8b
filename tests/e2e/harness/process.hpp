// Runs the built program as a user would: chosen words, a whole environment, a working
// folder and a kind of standard input; captures standard output, standard error, what
// a terminal showed, and the exit status. A child that outlives its time limit is killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace clarid::e2e {

// The path of the program under test, fixed by the build.
std::filesystem::path ProgramPath();

// What the program's standard input is connected to.
struct Stdin {
  enum class Kind { Pipe, OpenPipe, RegularFile, NullDevice, Terminal };
  Kind kind = Kind::NullDevice;
  std::string bytes;

  // A pipe holding `bytes`, closed once they are written; no bytes give an empty pipe.
  static Stdin Pipe(std::string bytes) { return {Kind::Pipe, std::move(bytes)}; }
  static Stdin EmptyPipe() { return {Kind::Pipe, ""}; }
  // A pipe that stays open after `bytes` until Process::CloseStdin.
  static Stdin OpenPipe(std::string bytes = "") { return {Kind::OpenPipe, std::move(bytes)}; }
  // A regular file holding `bytes`.
  static Stdin File(std::string bytes) { return {Kind::RegularFile, std::move(bytes)}; }
  static Stdin NullDevice() { return {Kind::NullDevice, ""}; }
  // A pseudo-terminal with `typed` typed into it at the start.
  static Stdin Terminal(std::string typed = "") { return {Kind::Terminal, std::move(typed)}; }
};

struct Invocation {
  std::vector<std::string> args;  // the words after the program path
  // The program's whole environment: nothing is inherited, so HOME and USER are
  // present only when a test puts them here.
  std::map<std::string, std::string> env;
  std::filesystem::path cwd;  // empty: the test's own working folder
  Stdin input = Stdin::NullDevice();
  std::chrono::milliseconds time_limit{20000};
  std::filesystem::path program = {};  // empty: the program under test
};

struct Outcome {
  std::string out;
  std::string err;
  std::string terminal;  // what the terminal showed: the echo of typed bytes
  int status = -1;       // the exit status, or 128 + the signal that ended the program
  bool timed_out = false;
};

// An environment with PATH and, when given, HOME and USER.
std::map<std::string, std::string> BasicEnvironment(const std::string& home = "",
                                                    const std::string& user = "");

// One program run, step by step: a test writes to its input as the program asks and
// reads the output as it arrives.
class Process {
 public:
  explicit Process(const Invocation& invocation);
  ~Process();  // kills a program that still runs
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Sends bytes into the pipe, or types them into the terminal.
  void Write(std::string_view bytes);
  // Closes the pipe; on a terminal types the end-of-input key.
  void CloseStdin();

  // Sends a signal to the program while it runs.
  void Signal(int signal_number);

  // Waits until standard output holds `text` (anywhere, from its start); false when
  // the limit passes or the program ends first.
  bool WaitForOutput(std::string_view text, std::chrono::milliseconds limit);
  // The same for standard error.
  bool WaitForError(std::string_view text, std::chrono::milliseconds limit);
  // Waits until the program has ended; false when the limit passes first.
  bool WaitForExit(std::chrono::milliseconds limit);

  const std::string& Out() const { return out_; }
  const std::string& Err() const { return err_; }
  const std::string& TerminalShown() const { return terminal_; }

  // Waits for the end within the time limit (counted from the start), killing the
  // program when the limit passes, and returns everything captured.
  Outcome Finish();

 private:
  // Moves bytes between the program and the buffers for up to `limit`; returns at once
  // after any progress.
  void Pump(std::chrono::milliseconds limit);
  // `fd` is the descriptor that fills `captured`, read as it changes.
  bool WaitFor(const std::string& captured, const int& fd, std::string_view text,
               std::chrono::milliseconds limit);
  bool Reap(bool block);
  void CloseFd(int& fd);

  pid_t pid_ = -1;
  int stdin_fd_ = -1;  // write end of the input pipe
  int out_fd_ = -1;
  int err_fd_ = -1;
  int terminal_fd_ = -1;  // master side of the pseudo-terminal
  bool close_stdin_after_pending_ = false;
  std::string pending_input_;
  std::string out_;
  std::string err_;
  std::string terminal_;
  bool exited_ = false;
  int status_ = -1;
  bool timed_out_ = false;
  std::chrono::steady_clock::time_point deadline_;
};

// Runs the program to its end.
Outcome RunProgram(const Invocation& invocation);

}  // namespace clarid::e2e
