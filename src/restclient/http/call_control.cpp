#include "restclient/http/call_control.hpp"

#include <algorithm>

namespace clarid::http {

CallControl::CallControl(Clock::time_point deadline, std::shared_ptr<Context> context)
    : deadline_(deadline), context_(std::move(context)) {
  if (!context_) return;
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
  if (Expired()) return std::string(kDeadlineExceeded);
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

}  // namespace clarid::http
