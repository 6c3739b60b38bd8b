#include "utils/steady_ticker.hpp"

#include <condition_variable>
#include <mutex>

namespace clarid {

bool SteadyTicker::WaitFor(std::chrono::milliseconds interval, const std::function<bool()>& ready,
                           const std::function<void(const std::function<void()>&)>& on_change) {
  std::mutex mutex;
  std::condition_variable changed;
  // Taking the lock before notifying closes the gap between a check of `ready` and
  // the start of the wait.
  on_change([&] {
    std::lock_guard lock(mutex);
    changed.notify_all();
  });
  bool is_ready = false;
  {
    std::unique_lock lock(mutex);
    is_ready = changed.wait_for(lock, interval, ready);
  }
  on_change({});
  return is_ready;
}

}  // namespace clarid
