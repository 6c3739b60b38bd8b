// A call's limits at work: the time its deadline allows, the words of why it stopped,
// and the cancellation that interrupts what it waits on.
#include "restclient/http/internal/call_control.hpp"

#include <algorithm>

namespace clarid::http_internal {

namespace {

// "30s", "1.5s", "250ms": rounded so that the moments between setting the deadline and
// starting the call do not show.
std::string rounded(CallControl::Clock::duration duration) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
  if (ms < 100) return std::to_string(ms) + "ms";
  if (ms < 995) return std::to_string((ms + 5) / 10 * 10) + "ms";
  const auto tenths = (ms + 50) / 100;
  return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + "s";
}

}  // namespace

CallControl::CallControl(Clock::time_point deadline, std::shared_ptr<Context> context)
    : deadline_(deadline), context_(std::move(context)) {
  if (!context_) {
    const Clock::time_point now = Clock::now();
    if (deadline_ != Clock::time_point::max() && deadline_ > now) allowed_ = deadline_ - now;
    return;
  }
  shared_ = std::make_shared<Shared>();
  deadline_ = context_->Deadline().value_or(Clock::time_point::max());
  // The callback holds the shared state, not this object: the context may run it on
  // another thread just as the call ends.
  callback_id_ = context_->OnCancel([shared = shared_] {
    std::lock_guard lock(shared->mutex);
    shared->cancelled = true;
    if (shared->interrupt) shared->interrupt();
  });
}

CallControl::~CallControl() {
  if (context_) context_->RemoveCallback(callback_id_);
}

bool CallControl::Cancelled() const {
  if (!shared_) return false;
  std::lock_guard lock(shared_->mutex);
  return shared_->cancelled;
}

std::optional<std::string> CallControl::StopCause() const {
  if (Cancelled()) return std::string(kCanceled);
  if (Expired()) {
    if (!allowed_) return std::string(kDeadlineExceeded);
    return std::string(kDeadlineExceeded) + " (no answer within " + rounded(*allowed_) + ")";
  }
  return std::nullopt;
}

void CallControl::SetInterrupt(std::function<void()> interrupt) {
  if (!shared_) return;  // nothing can cancel the call
  std::lock_guard lock(shared_->mutex);
  if (shared_->cancelled) {
    interrupt();
    return;
  }
  shared_->interrupt = std::move(interrupt);
}

void CallControl::ClearInterrupt() {
  if (!shared_) return;
  std::lock_guard lock(shared_->mutex);
  shared_->interrupt = nullptr;
}

}  // namespace clarid::http_internal
