/*
 * Carries the parameters for listing one application's messages.
 */
#include <clarid/restclient/client/message/get_app_messages_parameters.hpp>

namespace clarid::client::message {

GetAppMessagesParams NewGetAppMessagesParams() { return {}; }

// ID selects the application in the path, while Limit and Since go into the query string.
Status GetAppMessagesParams::WriteToRequest(transport::RequestBuilder& request,
                                            const Formats&) const {
  writeTimeout(request);
  writePath(request, "id", ID);
  writeQuery(request, "limit", Limit);
  writeQuery(request, "since", Since);
  return {};
}

}  // namespace clarid::client::message
