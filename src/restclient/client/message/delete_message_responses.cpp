/*
 * Makes the default outcome records for deleting one message, with not-found for an id that
 * matches nothing.
 */
#include <clarid/restclient/client/message/delete_message_responses.hpp>

namespace clarid::client::message {

DeleteMessageOK NewDeleteMessageOK() { return {}; }
DeleteMessageBadRequest NewDeleteMessageBadRequest() { return {}; }
DeleteMessageUnauthorized NewDeleteMessageUnauthorized() { return {}; }
DeleteMessageForbidden NewDeleteMessageForbidden() { return {}; }
DeleteMessageNotFound NewDeleteMessageNotFound() { return {}; }

}  // namespace clarid::client::message
