// SpinLoader: runs one slow call on a worker thread while a spinner turns after a
// label, then prints the outcome line and hands back the worker's one report.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include <clarid/core/error_value.hpp>
#include "core/internal/system_error.hpp"
#include "utils/io.hpp"

namespace clarid {

// Ten Braille frames, taken in order and then from the start again.
class Spinner {
 public:
  static constexpr std::array<std::string_view, 10> kFrames{"\u280B", "\u2819", "\u2839", "\u2838",
                                                            "\u283C", "\u2834", "\u2826", "\u2827",
                                                            "\u2807", "\u280F"};

  std::string_view Next() {
    std::string_view frame = kFrames[position_];
    position_ = (position_ + 1) % kFrames.size();
    return frame;
  }

 private:
  std::size_t position_ = 0;
};

// One of the worker's two report channels. Send hands the value over and returns once
// SpinLoader has taken it; only the first report of a worker is taken.
template <class V>
class Report {
 public:
  explicit Report(std::function<void(V)> hand_over) : hand_over_(std::move(hand_over)) {}
  void Send(V value) const { hand_over_(std::move(value)); }

 private:
  std::function<void(V)> hand_over_;
};

template <class T>
using Worker = std::function<void(const Report<T>& success, const Report<ErrorValue>& failure)>;

namespace detail {

template <class T>
class HandOver {
 public:
  void Offer(std::optional<T> value, std::optional<ErrorValue> error) {
    std::unique_lock lock(mutex_);
    if (reported_.load()) return;  // a second report is not taken
    value_ = std::move(value);
    error_ = std::move(error);
    reported_.store(true);
    if (notify_) notify_();
    taken_changed_.wait(lock, [&] { return taken_; });
  }

  bool Reported() const { return reported_.load(); }

  // The ticker's subscription: called with its notifier, then with an empty function.
  void Subscribe(const std::function<void()>& notify) {
    std::lock_guard lock(mutex_);
    notify_ = notify;
  }

  Result<T> Take() {
    std::lock_guard lock(mutex_);
    taken_ = true;
    taken_changed_.notify_all();
    if (error_) return Fail(*error_);
    return std::move(*value_);
  }

 private:
  std::mutex mutex_;
  std::condition_variable taken_changed_;
  // Read by the ticker's `ready` without the mutex, so a ticker may hold its own lock
  // while asking; the notifier is called with mutex_ held, so a ticker must not hold
  // a lock that its notifier takes while it calls Subscribe.
  std::atomic<bool> reported_{false};
  bool taken_ = false;
  std::optional<T> value_;
  std::optional<ErrorValue> error_;
  std::function<void()> notify_;
};

void PrintSpinnerFrame(Io& io, std::string_view label, std::string_view frame);
void PrintOutcome(Io& io, std::string_view label, const ErrorValue* error);

}  // namespace detail

// Redraws "\r", the label, ESC "[m", a blank, the next frame and a blank every 100 ms
// until the worker reports; then "\r" label " -> Success!" or " -> Failed" and an
// "Error: " line. Does not return before the worker has reported.
template <class T>
Result<T> SpinLoader(Io& io, std::string_view label, Worker<T> worker) {
  detail::HandOver<T> hand_over;
  const Report<T> success([&](T value) { hand_over.Offer(std::move(value), std::nullopt); });
  const Report<ErrorValue> failure(
      [&](ErrorValue error) { hand_over.Offer(std::nullopt, std::move(error)); });
  // A worker that ends without a report, or throws, still ends the wait.
  std::thread worker_thread([&] {
    try {
      worker(success, failure);
      failure.Send(MakeError("the task ended without a result"));
    } catch (const std::system_error& e) {  // a thread or a lock the system refused
      failure.Send(MakeError(core_internal::SystemReason(e.what())));
    } catch (const std::exception& e) {
      failure.Send(MakeError(e.what()));
    } catch (...) {
      failure.Send(MakeError("the task failed"));
    }
  });

  Spinner spinner;
  const auto ready = [&] { return hand_over.Reported(); };
  const auto subscribe = [&](const std::function<void()>& notify) { hand_over.Subscribe(notify); };
  while (!io.ticker.WaitFor(std::chrono::milliseconds(100), ready, subscribe)) {
    detail::PrintSpinnerFrame(io, label, spinner.Next());
  }
  hand_over.Subscribe({});
  Result<T> outcome = hand_over.Take();
  worker_thread.join();
  detail::PrintOutcome(io, label, outcome ? nullptr : &outcome.error());
  return outcome;
}

}  // namespace clarid
