/*
 * Tells from a request's running number whether it is dropped, failed or served, and reads the
 * flags that set those counts.
 */
#include "faults.hpp"

#include <charconv>

namespace clarid::testserver {

Fault FaultFor(const FirstRequestFaults& faults, int number) {
  if (number <= faults.drop) return Fault::kDrop;
  // The two ranges follow each other: with drop 2 and fail 3, requests 1 and 2 are dropped, 3 to 5
  // fail and 6 is served.
  if (number <= faults.drop + faults.fail) return Fault::kFail;
  return Fault::kNone;
}

std::optional<std::string> ParseFaultFlag(const std::string& flag, const std::string& value,
                                          FirstRequestFaults& faults) {
  int* target = flag == "--drop-first"    ? &faults.drop
                : flag == "--fail-first"  ? &faults.fail
                : flag == "--fail-status" ? &faults.status
                                          : nullptr;
  if (flag == "--retry-after") {
    faults.retry_after = value;
    return "";
  }
  if (target == nullptr) return std::nullopt;
  const int max = target == &faults.status ? 599 : 1000000;
  const int min = target == &faults.status ? 100 : 0;
  int number = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  // from_chars stops at the first character that is no digit, so "5x" is caught by end falling
  // short.
  if (ec != std::errc() || end != value.data() + value.size() || number < min || number > max) {
    return flag + ": not a number from " + std::to_string(min) + " to " + std::to_string(max) +
           ": " + value;
  }
  *target = number;
  return "";
}

}  // namespace clarid::testserver
