// A point of the steady clock some time after another, without overflow: a span too
// long for the clock (a timeout or a keep-alive of "forever") ends at its last point.
#pragma once

#include <chrono>

namespace clarid::core_internal {

inline std::chrono::steady_clock::time_point SaturatingLater(
    std::chrono::steady_clock::time_point from, std::chrono::nanoseconds by) {
  using Clock = std::chrono::steady_clock;
  if (by > Clock::time_point::max() - from) return Clock::time_point::max();
  return from + std::chrono::duration_cast<Clock::duration>(by);
}

}  // namespace clarid::core_internal
