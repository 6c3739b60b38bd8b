/*
 * Makes empty parameters for creating a message and writes the timeout and body of a filled set
 * into a request.
 */
#include <clarid/restclient/client/message/create_message_parameters.hpp>

namespace clarid::client::message {

CreateMessageParams NewCreateMessageParams() { return {}; }

Status CreateMessageParams::WriteToRequest(transport::RequestBuilder& request,
                                           const Formats&) const {
  writeTimeout(request);
  writeBody(request, Body);
  return {};
}

}  // namespace clarid::client::message
