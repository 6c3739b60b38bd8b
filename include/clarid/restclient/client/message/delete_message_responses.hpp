// Result records of DeleteMessage, one per status it knows.
#pragma once

#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::message {

inline constexpr OpInfo kDeleteMessage{"deleteMessage", "DELETE", "/message/{id}"};
using DeleteMessageOK = StatusRecord<kDeleteMessage, 200>;
using DeleteMessageBadRequest = StatusRecord<kDeleteMessage, 400, model::Error>;
using DeleteMessageUnauthorized = StatusRecord<kDeleteMessage, 401, model::Error>;
using DeleteMessageForbidden = StatusRecord<kDeleteMessage, 403, model::Error>;
using DeleteMessageNotFound = StatusRecord<kDeleteMessage, 404, model::Error>;
using DeleteMessageReader =
    Reader<DeleteMessageOK, DeleteMessageBadRequest, DeleteMessageUnauthorized,
           DeleteMessageForbidden, DeleteMessageNotFound>;

DeleteMessageOK NewDeleteMessageOK();
DeleteMessageBadRequest NewDeleteMessageBadRequest();
DeleteMessageUnauthorized NewDeleteMessageUnauthorized();
DeleteMessageForbidden NewDeleteMessageForbidden();
DeleteMessageNotFound NewDeleteMessageNotFound();

}  // namespace clarid::client::message
