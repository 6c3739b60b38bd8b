/*
 * Carries the parameters for deleting one application's messages into a request: a timeout and the
 * id in the path.
 */
#include <clarid/restclient/client/message/delete_app_messages_parameters.hpp>

namespace clarid::client::message {

DeleteAppMessagesParams NewDeleteAppMessagesParams() { return {}; }

Status DeleteAppMessagesParams::WriteToRequest(transport::RequestBuilder& request,
                                               const Formats&) const {
  writeTimeout(request);
  writePath(request, "id", ID);
  return {};
}

}  // namespace clarid::client::message
