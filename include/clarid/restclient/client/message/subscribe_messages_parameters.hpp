/// @file
/// Parameters of SubscribeMessages, the live stream of new messages.
#pragma once

#include <chrono>

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::message {

/// How long a subscription may hear nothing, not even a ping, before its connection
/// counts as dead; zero or less: as long as it takes.
inline constexpr std::chrono::nanoseconds kDefaultIdleTimeout = std::chrono::seconds(90);

/// The subscription's parameters. The base's timeout bounds the opening only (connect,
/// TLS, upgrade). The context, when set, ends the subscription with a close handshake
/// when cancelled; its deadline, if it has one, ends it too, with an error.
class CLARID_EXPORT SubscribeMessagesParams : public ParamsBase<SubscribeMessagesParams> {
 public:
  /// How long the open subscription may hear nothing before it counts as dead.
  SubscribeMessagesParams& WithIdleTimeout(std::chrono::nanoseconds timeout) {
    SetIdleTimeout(timeout);
    return *this;
  }
  void SetIdleTimeout(std::chrono::nanoseconds timeout) { idle_timeout_ = timeout; }
  std::chrono::nanoseconds IdleTimeout() const { return idle_timeout_; }

  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;

 private:
  std::chrono::nanoseconds idle_timeout_ = kDefaultIdleTimeout;
};

/// The default timeout for the opening and an idle timeout of 90 seconds.
CLARID_EXPORT SubscribeMessagesParams NewSubscribeMessagesParams();

}  // namespace clarid::client::message
