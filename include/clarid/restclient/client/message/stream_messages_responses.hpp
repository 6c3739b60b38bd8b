/// @file
/// Result records of StreamMessages, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::message {

// Maps the answers to the plain GET of /stream: 200 gives one Message, and 400, 401, 403 and 500
// give error records. SubscribeMessages returns the same error records when its upgrade is
// refused, so a change to them affects both calls.
inline constexpr OpInfo kStreamMessages{"streamMessages", "GET", "/stream"};
using StreamMessagesOK = StatusRecord<kStreamMessages, 200, model::Message>;
using StreamMessagesBadRequest = StatusRecord<kStreamMessages, 400, model::Error>;
using StreamMessagesUnauthorized = StatusRecord<kStreamMessages, 401, model::Error>;
using StreamMessagesForbidden = StatusRecord<kStreamMessages, 403, model::Error>;
using StreamMessagesInternalServerError = StatusRecord<kStreamMessages, 500, model::Error>;
using StreamMessagesReader =
    Reader<StreamMessagesOK, StreamMessagesBadRequest, StreamMessagesUnauthorized,
           StreamMessagesForbidden, StreamMessagesInternalServerError>;

// Belongs to StreamMessages alone; a subscription hands its messages to on_message instead.
CLARID_EXPORT StreamMessagesOK NewStreamMessagesOK();
CLARID_EXPORT StreamMessagesBadRequest NewStreamMessagesBadRequest();
CLARID_EXPORT StreamMessagesUnauthorized NewStreamMessagesUnauthorized();
CLARID_EXPORT StreamMessagesForbidden NewStreamMessagesForbidden();
// Listed here, so a 500 keeps the server's Error as its Payload, where GetMessages would give
// UnexpectedStatusError.
CLARID_EXPORT StreamMessagesInternalServerError NewStreamMessagesInternalServerError();

}  // namespace clarid::client::message
