/// @file
/// A cancellation context: a call bound to it ends when it is cancelled or when its
/// deadline passes, also while the call waits on the network.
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

/// Cancellation and a deadline for calls. Set on a parameter object (WithContext), it
/// takes the place of that object's timeout: the call ends at the context's deadline, or
/// never by time when it has none, and ends at once when the context is cancelled.
/// Shared by every call bound to it; all members are safe from any thread, so another
/// thread may Cancel() a call in flight.
class CLARID_EXPORT Context {
 public:
  using Clock = std::chrono::steady_clock;
  using Callback = std::function<void()>;

  /// A context without deadline that ends only when cancelled.
  static std::shared_ptr<Context> Background();
  /// A context that ends at the deadline, or sooner when cancelled.
  static std::shared_ptr<Context> WithDeadline(Clock::time_point deadline);
  /// A context whose deadline is the timeout from now.
  static std::shared_ptr<Context> WithTimeout(Clock::duration timeout);

  /// Ends every call bound to the context (their errors are ErrorKind::kCancelled) and
  /// runs the registered callbacks; cancelling twice is harmless.
  void Cancel();
  /// True once Cancel() was called; a passed deadline does not count here.
  bool Cancelled() const;
  /// The deadline, none for a context that ends only when cancelled.
  std::optional<Clock::time_point> Deadline() const;

  /// Registers a callback run once when the context is cancelled (at once when it
  /// already is). The returned id removes it again; callbacks run on the cancelling thread.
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
