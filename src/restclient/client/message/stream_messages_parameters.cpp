/*
 * Carries the parameters of the message stream, which adds nothing to a request but its timeout.
 */
#include <clarid/restclient/client/message/stream_messages_parameters.hpp>

namespace clarid::client::message {

StreamMessagesParams NewStreamMessagesParams() { return {}; }

Status StreamMessagesParams::WriteToRequest(transport::RequestBuilder& request,
                                            const Formats&) const {
  writeTimeout(request);
  return {};
}

}  // namespace clarid::client::message
