/*
 * Turns SIGINT and SIGTERM into a cancelled context. Both signals are blocked, so they stay
 * pending until a thread reads them from a signalfd, and that thread, not a signal handler, calls
 * Cancel. The destructor wakes the thread through an eventfd and joins it before it closes the
 * descriptors and restores the mask and the SIGPIPE action.
 */
#include "command/watch/signals.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace clarid::command::watch {

CancelOnSignals::CancelOnSignals(std::shared_ptr<Context> context) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &previous_pipe_);

  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  ::pthread_sigmask(SIG_BLOCK, &stopping, &previous_mask_);
  signal_fd_ = ::signalfd(-1, &stopping, SFD_CLOEXEC);
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC);
  waiter_ = std::thread([this, context = std::move(context)] {
    pollfd ready[2] = {{signal_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    // The thread stays after a Cancel, so a later signal is read too; only the wake descriptor or
    // a poll failure other than EINTR ends it.
    while (::poll(ready, 2, -1) >= 0 || errno == EINTR) {
      if (ready[1].revents != 0) return;
      if (ready[0].revents != 0) {
        signalfd_siginfo received{};
        if (::read(signal_fd_, &received, sizeof received) == sizeof received) context->Cancel();
      }
    }
  });
}

CancelOnSignals::~CancelOnSignals() {
  const std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(wake_fd_, &one, sizeof one);
  waiter_.join();
  ::close(signal_fd_);
  ::close(wake_fd_);
  ::pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
  ::sigaction(SIGPIPE, &previous_pipe_, nullptr);
}

std::shared_ptr<void> CancelOnSignalsWhileKept(std::shared_ptr<Context> context) {
  return std::make_shared<CancelOnSignals>(std::move(context));
}

}  // namespace clarid::command::watch
