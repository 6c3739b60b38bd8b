// Idle kept-alive connections by origin, shared by all threads of a client. A
// connection is taken by one call at a time and comes back only when its answer was
// read to the end.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/internal/steady_time.hpp"

namespace clarid::http_internal {

// Connection needs `bool LooksAlive()`: a check that does not block and says false
// when the peer has closed the connection or sent something nobody asked for.
template <class Connection>
class ConnectionPool {
 public:
  using Clock = std::chrono::steady_clock;

  ConnectionPool(std::size_t max_idle_per_key, Clock::duration idle_timeout)
      : max_idle_per_key_(max_idle_per_key), idle_timeout_(idle_timeout) {}

  // An idle connection for the key that still looks alive, or null: the one the calling
  // thread returned last when it is idle, else the most recently returned. Dead and
  // stale ones met on the way are closed. Threads that keep to their own connections
  // keep its memory and its socket's state in their own core's caches; handed round
  // from thread to thread, every call would start with all of it elsewhere.
  std::unique_ptr<Connection> Take(std::string_view key) {
    const auto caller = std::this_thread::get_id();
    for (;;) {
      Idle idle;
      {
        std::unique_lock lock = Lock();
        // An emptied list stays: its key comes back with the connection, mostly at once.
        auto found = idle_.find(key);
        if (found == idle_.end() || found->second.empty()) return nullptr;
        auto& list = found->second;
        auto pick = std::prev(list.end());
        for (auto at = list.rbegin(); at != list.rend(); ++at) {
          if (at->returned_by == caller) {
            pick = std::prev(at.base());
            break;
          }
        }
        idle = std::move(*pick);
        list.erase(pick);
      }
      // Checked outside the lock: the check is a system call, and other keys wait.
      if (Clock::now() < idle.expires && idle.connection->LooksAlive()) {
        return std::move(idle.connection);
      }
    }
  }

  // Kept for the pool's idle timeout, or `keep_for` when that is shorter (the time the
  // server said it keeps the connection, less a margin).
  void Put(std::string_view key, std::unique_ptr<Connection> connection,
           Clock::duration keep_for = Clock::duration::max()) {
    std::unique_ptr<Connection> closed;
    const auto keep = std::min(keep_for, idle_timeout_);
    if (keep <= Clock::duration::zero()) return;  // closed at once
    const auto now = Clock::now();
    std::unique_lock lock = Lock();
    auto found = idle_.find(key);
    if (found == idle_.end()) found = idle_.emplace(std::string(key), std::deque<Idle>()).first;
    auto& list = found->second;
    if (list.size() >= max_idle_per_key_) {
      closed = std::move(connection);  // closed after the lock is released
      return;
    }
    list.push_back(Idle{std::move(connection), core_internal::SaturatingLater(now, keep),
                        std::this_thread::get_id()});
  }

  std::size_t IdleCount(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto found = idle_.find(key);
    return found == idle_.end() ? 0 : found->second.size();
  }

 private:
  // The lock is held for a few hundred instructions at a time, by every call of every
  // thread: a thread that finds it taken tries again a few times before it sleeps, as
  // going to sleep and being woken costs more than the wait (system calls, and on a
  // virtual machine a wake-up through the host).
  std::unique_lock<std::mutex> Lock() const {
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
      if (mutex_.try_lock()) return std::unique_lock(mutex_, std::adopt_lock);
      Relax();
    }
    return std::unique_lock(mutex_);
  }
  static void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  static constexpr int kLockAttempts = 100;

  struct Idle {
    std::unique_ptr<Connection> connection;
    Clock::time_point expires;
    std::thread::id returned_by;
  };

  const std::size_t max_idle_per_key_;
  const Clock::duration idle_timeout_;
  mutable std::mutex mutex_;
  std::map<std::string, std::deque<Idle>, std::less<>> idle_;
};

}  // namespace clarid::http_internal
