// The one pump of a connection's event loop: every operation of an exchange or a
// WebSocket is started asynchronously on the connection's own loop, which then runs on
// the calling thread until the operation ends. A template, so an implementation header
// (.ipp): it names Boost, and only .cpp files of the HTTP client include it.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "restclient/http/internal/call_control.hpp"

namespace clarid::http_internal {

// Runs `io` until `done` holds or `until` passes; false when it does not hold, also
// when the loop ran out of work first (an operation whose handler was dropped).
inline bool RunUntil(boost::asio::io_context& io, const bool& done,
                     CallControl::Clock::time_point until = CallControl::Clock::time_point::max()) {
  io.restart();
  const bool bounded = until != CallControl::Clock::time_point::max();
  while (!done && (bounded ? io.run_one_until(until) : io.run_one()) > 0) {
  }
  return done;
}

// Starts one operation by `start(finish)`, whose handler calls finish(), and runs `io`
// until it ends or `until` passes. A cancellation of the call posts `stop` into the
// loop; on the deadline, or when the loop throws, `stop` runs and the loop drains, so no
// handler outlives the call. Returns whether the operation ended before the deadline.
template <class Start, class Stop>
bool RunUntilDone(boost::asio::io_context& io, CallControl& control,
                  CallControl::Clock::time_point until, Start&& start, Stop stop) {
  bool done = false;
  start([&done] { done = true; });
  control.SetInterrupt([&io, stop] { boost::asio::post(io, stop); });
  const auto stop_and_drain = [&] {
    stop();
    RunUntil(io, done);
  };
  bool ended = false;
  try {
    ended = RunUntil(io, done, until);
  } catch (...) {
    control.ClearInterrupt();
    stop_and_drain();
    throw;
  }
  control.ClearInterrupt();
  if (!ended) stop_and_drain();
  return ended;
}

}  // namespace clarid::http_internal
