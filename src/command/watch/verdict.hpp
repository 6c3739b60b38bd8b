// What a failure means to the watcher: retried (the server restarts, the network comes
// back) or the end of watching, with one line that says what to fix. It branches on the
// status and the kind of the error, not on its text.
#pragma once

#include <optional>
#include <string>

#include <clarid/core/error_value.hpp>

namespace clarid::command::watch {

// The line to end with, or none when the failure is retried. At any time: 401 or 403
// (whatever the body was) and a close with code 1008. Before the first subscription
// (`subscribed` false) also a 404, a certificate that fails verification, and every
// other 4xx but 408 and 429. `address` is the server's address as given.
std::optional<std::string> StopLine(const ErrorValue& error, const std::string& address,
                                    bool subscribed);

// The failure in people's words: "connection refused", "503 Service Unavailable",
// "closed by the server (1001 going away)", without the request's internal form.
std::string ReasonOf(const ErrorValue& error);

}  // namespace clarid::command::watch
