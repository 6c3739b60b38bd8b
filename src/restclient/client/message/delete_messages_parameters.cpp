/*
 * Carries the parameters for deleting messages in bulk.
 */
#include <clarid/restclient/client/message/delete_messages_parameters.hpp>

namespace clarid::client::message {

DeleteMessagesParams NewDeleteMessagesParams() { return {}; }

// Neither an id nor a filter is written, so nothing narrows the deletion.
Status DeleteMessagesParams::WriteToRequest(transport::RequestBuilder& request,
                                            const Formats&) const {
  writeTimeout(request);
  return {};
}

}  // namespace clarid::client::message
