/// @file
/// Result records of CreateMessage, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::message {

// Maps the answers to pushing a message: 200 gives the Message, 400, 401 and 403 give error
// records. For a 401 the reader rules out 200, then 400, fills the 401 record and stops before
// trying 403.
inline constexpr OpInfo kCreateMessage{"createMessage", "POST", "/message"};
using CreateMessageOK = StatusRecord<kCreateMessage, 200, model::Message>;
using CreateMessageBadRequest = StatusRecord<kCreateMessage, 400, model::Error>;
using CreateMessageUnauthorized = StatusRecord<kCreateMessage, 401, model::Error>;
using CreateMessageForbidden = StatusRecord<kCreateMessage, 403, model::Error>;
using CreateMessageReader = Reader<CreateMessageOK, CreateMessageBadRequest,
                                   CreateMessageUnauthorized, CreateMessageForbidden>;

CLARID_EXPORT CreateMessageOK NewCreateMessageOK();
CLARID_EXPORT CreateMessageBadRequest NewCreateMessageBadRequest();
// Returned only if the body decodes or is empty; otherwise the decoder's error takes this record's
// place.
CLARID_EXPORT CreateMessageUnauthorized NewCreateMessageUnauthorized();
CLARID_EXPORT CreateMessageForbidden NewCreateMessageForbidden();

}  // namespace clarid::client::message
