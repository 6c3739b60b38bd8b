/*
 * Carries the parameters for listing messages: the timeout, then Limit and Since as query values,
 * with no path part.
 */
#include <clarid/restclient/client/message/get_messages_parameters.hpp>

namespace clarid::client::message {

GetMessagesParams NewGetMessagesParams() { return {}; }

Status GetMessagesParams::WriteToRequest(transport::RequestBuilder& request, const Formats&) const {
  writeTimeout(request);
  writeQuery(request, "limit", Limit);
  writeQuery(request, "since", Since);
  return {};
}

}  // namespace clarid::client::message
