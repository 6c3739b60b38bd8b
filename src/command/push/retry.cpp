#include "command/push/retry.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include <clarid/restclient/client/unexpected_status.hpp>
#include "core/internal/ascii.hpp"

namespace clarid::command {

namespace {

constexpr std::chrono::seconds kLongestBackOff{30};
constexpr std::chrono::seconds kLongestAskedWait{60};

// The seconds of a Retry-After in the answer; a date or anything else is not taken.
std::optional<std::chrono::seconds> retryAfter(const ErrorValue& error) {
  const auto* unexpected = error.As<client::UnexpectedStatusError>();
  if (unexpected == nullptr || !unexpected->Response) return std::nullopt;
  const std::string* value =
      core_internal::FindIgnoringCase(unexpected->Response->headers, "Retry-After");
  if (value == nullptr) return std::nullopt;
  std::string_view digits = *value;
  while (digits.starts_with(' ') || digits.starts_with('\t')) digits.remove_prefix(1);
  while (digits.ends_with(' ') || digits.ends_with('\t')) digits.remove_suffix(1);
  std::int64_t seconds = 0;
  const auto [end, failure] =
      std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
  if (digits.empty() || end != digits.data() + digits.size()) return std::nullopt;
  if (failure == std::errc::result_out_of_range) return kLongestAskedWait;
  if (failure != std::errc() || seconds < 0) return std::nullopt;
  return std::min(std::chrono::seconds(seconds), kLongestAskedWait);
}

}  // namespace

bool mayRetry(const ErrorValue& error) {
  switch (error.Kind()) {
    case ErrorKind::kConnectionRefused:
    case ErrorKind::kHostUnreachable:
    case ErrorKind::kNameNotResolved:
    case ErrorKind::kTlsFailure:
      return true;
    default:
      break;
  }
  const int status = error.StatusCode();
  return status == 408 || status == 429 || status == 502 || status == 503 || status == 504;
}

bool mayHaveArrived(const ErrorValue& error) {
  switch (error.Kind()) {
    case ErrorKind::kAnswerLost:
    case ErrorKind::kProtocolError:
    case ErrorKind::kTimeout:
      return true;
    default:
      return false;
  }
}

std::chrono::seconds waitBefore(std::int64_t attempt, const ErrorValue& error) {
  if (auto asked = retryAfter(error)) return *asked;
  // This also keeps the shift below in range: attempt 4 waits 16 seconds, attempt 5 already 30.
  if (attempt >= 5) return kLongestBackOff;  // 2^5 is past the cap already
  return std::min(std::chrono::seconds(std::int64_t{1} << attempt), kLongestBackOff);
}

}  // namespace clarid::command
