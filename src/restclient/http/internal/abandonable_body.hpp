// A body whose reader gives up on the rest: a slow or large rest of an answer nobody
// reads is not waited for, its connection is closed instead of drained and kept.
#pragma once

namespace clarid::http_internal {

class AbandonableBody {
 public:
  // Closes the connection at once; later reads give the end of the body.
  virtual void Abandon() = 0;

 protected:
  ~AbandonableBody() = default;
};

}  // namespace clarid::http_internal
