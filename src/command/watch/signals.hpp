// While watching, SIGINT and SIGTERM cancel a context (so the stream ends with a close
// handshake) instead of ending the process, and SIGPIPE is ignored (a program that does
// not read its input must not end the watcher).
#pragma once

#include <signal.h>

#include <memory>
#include <thread>

#include <clarid/core/context.hpp>

namespace clarid::command::watch {

// Make it before any other thread starts: the threads inherit the blocked signals.
class CancelOnSignals {
 public:
  explicit CancelOnSignals(std::shared_ptr<Context> context);
  ~CancelOnSignals();
  CancelOnSignals(const CancelOnSignals&) = delete;
  CancelOnSignals& operator=(const CancelOnSignals&) = delete;

 private:
  sigset_t previous_mask_{};
  struct sigaction previous_pipe_ {};
  int signal_fd_ = -1;
  int wake_fd_ = -1;
  std::thread waiter_;
};

// A CancelOnSignals for `context`, held by what is returned.
std::shared_ptr<void> CancelOnSignalsWhileKept(std::shared_ptr<Context> context);

}  // namespace clarid::command::watch
