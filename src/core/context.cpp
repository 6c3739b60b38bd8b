/*
 * Carries a cancellation flag, an optional deadline and the callbacks to run on cancelling, all
 * guarded by one mutex. Cancelled() reads only the flag; a passed deadline does not set it here.
 */
#include <clarid/core/context.hpp>

#include <vector>

namespace clarid {

std::shared_ptr<Context> Context::Background() { return std::make_shared<Context>(); }

std::shared_ptr<Context> Context::WithDeadline(Clock::time_point deadline) {
  return std::make_shared<Context>(deadline);
}

std::shared_ptr<Context> Context::WithTimeout(Clock::duration timeout) {
  return WithDeadline(Clock::now() + timeout);
}

void Context::Cancel() {
  std::map<std::uint64_t, Callback> pending;
  {
    std::lock_guard lock(mutex_);
    if (cancelled_) return;
    cancelled_ = true;
    // Taking the callbacks out under the lock lets them run after it is released, so a callback
    // may use this context itself. RemoveCallback no longer stops one taken out here.
    pending.swap(callbacks_);
  }
  for (auto& [id, callback] : pending) callback();
}

bool Context::Cancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

std::optional<Context::Clock::time_point> Context::Deadline() const {
  std::lock_guard lock(mutex_);
  return deadline_;
}

std::uint64_t Context::OnCancel(Callback callback) {
  {
    std::lock_guard lock(mutex_);
    if (!cancelled_) {
      const auto id = next_id_++;
      callbacks_.emplace(id, std::move(callback));
      return id;
    }
  }
  // Already cancelled: the callback runs at once on the caller's thread, and 0 says that nothing
  // was registered.
  callback();
  return 0;
}

void Context::RemoveCallback(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  callbacks_.erase(id);
}

}  // namespace clarid
