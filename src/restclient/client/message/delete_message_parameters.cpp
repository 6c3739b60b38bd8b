/*
 * Carries the parameters for deleting a single message, whose ID fills the "id" part of the
 * request path.
 */
#include <clarid/restclient/client/message/delete_message_parameters.hpp>

namespace clarid::client::message {

DeleteMessageParams NewDeleteMessageParams() { return {}; }

Status DeleteMessageParams::WriteToRequest(transport::RequestBuilder& request,
                                           const Formats&) const {
  writeTimeout(request);
  writePath(request, "id", ID);
  return {};
}

}  // namespace clarid::client::message
