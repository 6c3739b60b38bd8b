/*
 * Carries the parameters of a message subscription; only the timeout is written.
 */
#include <clarid/restclient/client/message/subscribe_messages_parameters.hpp>

namespace clarid::client::message {

SubscribeMessagesParams NewSubscribeMessagesParams() { return {}; }

// Context, HTTPClient and the idle timeout are read by SubscribeMessages directly.
Status SubscribeMessagesParams::WriteToRequest(transport::RequestBuilder& request,
                                               const Formats&) const {
  writeTimeout(request);
  return {};
}

}  // namespace clarid::client::message
