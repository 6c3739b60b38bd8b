// Failures of the test server's first requests, for trying a client's retries: the
// first K requests are answered with an error status, or read whole and left without an
// answer (the connection closed).
#pragma once

#include <optional>
#include <string>

namespace clarid::testserver {

struct FirstRequestFaults {
  int drop = 0;                            // --drop-first K: these requests get no answer at all
  int fail = 0;                            // --fail-first K: the next ones get `status`
  int status = 503;                        // --fail-status CODE
  std::optional<std::string> retry_after;  // --retry-after VALUE, sent with `status`
};

enum class Fault { kNone, kDrop, kFail };

// What the request with this number (counting from 1, the inspection routes aside) meets.
Fault FaultFor(const FirstRequestFaults& faults, int number);

// Takes the flag and its value when it is one of the above. nullopt: not one of ours;
// otherwise empty text, or the reason the value is wrong.
std::optional<std::string> ParseFaultFlag(const std::string& flag, const std::string& value,
                                          FirstRequestFaults& faults);

}  // namespace clarid::testserver
