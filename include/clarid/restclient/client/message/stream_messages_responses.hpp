// Result records of StreamMessages, one per status it knows.
#pragma once

#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::message {

inline constexpr OpInfo kStreamMessages{"streamMessages", "GET", "/stream"};
using StreamMessagesOK = StatusRecord<kStreamMessages, 200, model::Message>;
using StreamMessagesBadRequest = StatusRecord<kStreamMessages, 400, model::Error>;
using StreamMessagesUnauthorized = StatusRecord<kStreamMessages, 401, model::Error>;
using StreamMessagesForbidden = StatusRecord<kStreamMessages, 403, model::Error>;
using StreamMessagesInternalServerError = StatusRecord<kStreamMessages, 500, model::Error>;
using StreamMessagesReader =
    Reader<StreamMessagesOK, StreamMessagesBadRequest, StreamMessagesUnauthorized,
           StreamMessagesForbidden, StreamMessagesInternalServerError>;

StreamMessagesOK NewStreamMessagesOK();
StreamMessagesBadRequest NewStreamMessagesBadRequest();
StreamMessagesUnauthorized NewStreamMessagesUnauthorized();
StreamMessagesForbidden NewStreamMessagesForbidden();
StreamMessagesInternalServerError NewStreamMessagesInternalServerError();

}  // namespace clarid::client::message
