/*
 * Makes the default outcome records for listing messages; no not-found record exists, as the
 * request names no id.
 */
#include <clarid/restclient/client/message/get_messages_responses.hpp>

namespace clarid::client::message {

GetMessagesOK NewGetMessagesOK() { return {}; }
GetMessagesBadRequest NewGetMessagesBadRequest() { return {}; }
GetMessagesUnauthorized NewGetMessagesUnauthorized() { return {}; }
GetMessagesForbidden NewGetMessagesForbidden() { return {}; }

}  // namespace clarid::client::message
