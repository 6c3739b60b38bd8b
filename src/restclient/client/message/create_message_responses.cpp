/*
 * Makes the default record for each listed outcome of creating a message: success, bad request,
 * unauthorized and forbidden.
 */
#include <clarid/restclient/client/message/create_message_responses.hpp>

namespace clarid::client::message {

CreateMessageOK NewCreateMessageOK() { return {}; }
CreateMessageBadRequest NewCreateMessageBadRequest() { return {}; }
CreateMessageUnauthorized NewCreateMessageUnauthorized() { return {}; }
CreateMessageForbidden NewCreateMessageForbidden() { return {}; }

}  // namespace clarid::client::message
