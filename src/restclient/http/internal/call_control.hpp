// The limits of one call: its deadline and its cancellation context. A cancellation
// interrupts whatever the call waits on at that moment, from the cancelling thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <clarid/core/context.hpp>

namespace clarid::http_internal {

inline constexpr std::string_view kCanceled = "context canceled";
inline constexpr std::string_view kDeadlineExceeded = "context deadline exceeded";

class CallControl {
 public:
  using Clock = std::chrono::steady_clock;

  // With a context, the call is bound to it alone (its cancellation and its deadline);
  // without one, to the deadline given.
  CallControl(Clock::time_point deadline, std::shared_ptr<Context> context);
  ~CallControl();
  CallControl(const CallControl&) = delete;
  CallControl& operator=(const CallControl&) = delete;

  Clock::time_point Deadline() const { return deadline_; }
  bool Cancelled() const;
  bool Expired() const { return Clock::now() >= deadline_; }
  // "context canceled" or "context deadline exceeded" once the call must stop; a call
  // bound to its own timeout adds how long it was given ("... (no answer within 30s)").
  std::optional<std::string> StopCause() const;

  // While an interrupt is set, a cancellation runs it; when the call is cancelled
  // already, it runs at once. Cleared before the waited-on object goes away.
  void SetInterrupt(std::function<void()> interrupt);
  void ClearInterrupt();

  // Whether a receive on a plain connection may poll before it sleeps (HttpClientOptions).
  bool PollsReceives() const { return polls_receives_; }
  void PollReceives(bool on) { polls_receives_ = on; }

 private:
  struct Shared {
    std::mutex mutex;
    bool cancelled = false;
    std::function<void()> interrupt;
  };
  Clock::time_point deadline_;
  // How long the call was given from its start; none when a context set the deadline or
  // it had passed already.
  std::optional<Clock::duration> allowed_;
  std::shared_ptr<Context> context_;
  // Only a context cancels, so a call without one has no shared state.
  std::shared_ptr<Shared> shared_;
  std::uint64_t callback_id_ = 0;
  bool polls_receives_ = false;
};

}  // namespace clarid::http_internal
