/*
 * Makes the default outcome records for the bulk deletion, which lists neither bad request nor
 * not-found.
 */
#include <clarid/restclient/client/message/delete_messages_responses.hpp>

namespace clarid::client::message {

DeleteMessagesOK NewDeleteMessagesOK() { return {}; }
DeleteMessagesUnauthorized NewDeleteMessagesUnauthorized() { return {}; }
DeleteMessagesForbidden NewDeleteMessagesForbidden() { return {}; }

}  // namespace clarid::client::message
