/*
 * Makes the default outcome records for the message stream.
 */
#include <clarid/restclient/client/message/stream_messages_responses.hpp>

namespace clarid::client::message {

StreamMessagesOK NewStreamMessagesOK() { return {}; }
StreamMessagesBadRequest NewStreamMessagesBadRequest() { return {}; }
StreamMessagesUnauthorized NewStreamMessagesUnauthorized() { return {}; }
StreamMessagesForbidden NewStreamMessagesForbidden() { return {}; }
// A server error is listed for this operation, while the other message operations have no such
// record.
StreamMessagesInternalServerError NewStreamMessagesInternalServerError() { return {}; }

}  // namespace clarid::client::message
