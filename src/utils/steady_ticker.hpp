// The Ticker of the running program: a real wait on the steady clock.
#pragma once

#include "utils/io.hpp"

namespace clarid {

class SteadyTicker : public Ticker {
 public:
  // Subscribes to changes through `on_change` for the length of the wait, and
  // unsubscribes (an empty function) before returning.
  bool WaitFor(std::chrono::milliseconds interval, const std::function<bool()>& ready,
               const std::function<void(const std::function<void()>&)>& on_change) override;
};

}  // namespace clarid
