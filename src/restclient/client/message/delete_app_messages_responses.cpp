/*
 * Makes the default outcome records for deleting an application's messages; not-found is among
 * them because the request names an application by id.
 */
#include <clarid/restclient/client/message/delete_app_messages_responses.hpp>

namespace clarid::client::message {

DeleteAppMessagesOK NewDeleteAppMessagesOK() { return {}; }
DeleteAppMessagesBadRequest NewDeleteAppMessagesBadRequest() { return {}; }
DeleteAppMessagesUnauthorized NewDeleteAppMessagesUnauthorized() { return {}; }
DeleteAppMessagesForbidden NewDeleteAppMessagesForbidden() { return {}; }
DeleteAppMessagesNotFound NewDeleteAppMessagesNotFound() { return {}; }

}  // namespace clarid::client::message
