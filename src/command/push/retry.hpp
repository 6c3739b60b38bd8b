// When push sends its message again, and how long it waits before.
#pragma once

#include <chrono>
#include <cstdint>

#include <clarid/core/error_value.hpp>

namespace clarid::command {

// Only what cannot have created the message as far as the client can know: a connection
// that could not be made (refused, unreachable, name not resolved, TLS handshake failed),
// the statuses by which the server says it did not take the request (408 Request Timeout,
// 429 Too Many Requests) and the gateway statuses 502, 503 and 504. Never any other
// status, never a request whose answer was lost (the server may have taken it).
bool mayRetry(const ErrorValue& error);

// The request went out and no answer told what became of it: the connection broke, the
// answer was lost, or the deadline passed while waiting.
bool mayHaveArrived(const ErrorValue& error);

// 1, 2, 4, ... seconds after the attempts so far (counting from 0), at most 30; a
// Retry-After of whole seconds in the answer counts instead, at most 60.
std::chrono::seconds waitBefore(std::int64_t attempt, const ErrorValue& error);

}  // namespace clarid::command
