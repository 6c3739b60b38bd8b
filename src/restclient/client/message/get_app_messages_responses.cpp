/*
 * Makes the default outcome records for listing an application's messages, including not-found,
 * which the listing without an id does not have.
 */
#include <clarid/restclient/client/message/get_app_messages_responses.hpp>

namespace clarid::client::message {

GetAppMessagesOK NewGetAppMessagesOK() { return {}; }
GetAppMessagesBadRequest NewGetAppMessagesBadRequest() { return {}; }
GetAppMessagesUnauthorized NewGetAppMessagesUnauthorized() { return {}; }
GetAppMessagesForbidden NewGetAppMessagesForbidden() { return {}; }
GetAppMessagesNotFound NewGetAppMessagesNotFound() { return {}; }

}  // namespace clarid::client::message
