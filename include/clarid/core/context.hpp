// A cancellation context: a call bound to it ends when it is cancelled or when its
// deadline passes, also while the call waits on the network.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <clarid/export.hpp>

namespace clarid {

class CLARID_EXPORT Context {
 public:
  using Clock = std::chrono::steady_clock;
  using Callback = std::function<void()>;

  // A context without deadline that ends only when cancelled.
  static std::shared_ptr<Context> Background();
  static std::shared_ptr<Context> WithDeadline(Clock::time_point deadline);
  static std::shared_ptr<Context> WithTimeout(Clock::duration timeout);

  void Cancel();
  bool Cancelled() const;
  std::optional<Clock::time_point> Deadline() const;

  // Registers a callback run once when the context is cancelled (at once when it
  // already is). The returned id removes it again; callbacks run on the cancelling thread.
  std::uint64_t OnCancel(Callback callback);
  void RemoveCallback(std::uint64_t id);

  Context() = default;
  explicit Context(std::optional<Clock::time_point> deadline) : deadline_(deadline) {}

 private:
  mutable std::mutex mutex_;
  bool cancelled_ = false;
  std::optional<Clock::time_point> deadline_;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, Callback> callbacks_;
};

}  // namespace clarid
