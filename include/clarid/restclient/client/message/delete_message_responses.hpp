/// @file
/// Result records of DeleteMessage, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::message {

// Maps the answers to deleting one message: 200 is a bare success, and 400, 401, 403 and 404 each
// have an error record. Its path ends in {id}, which keeps it apart from DeleteMessages on
// "/message".
inline constexpr OpInfo kDeleteMessage{"deleteMessage", "DELETE", "/message/{id}"};
using DeleteMessageOK = StatusRecord<kDeleteMessage, 200>;
using DeleteMessageBadRequest = StatusRecord<kDeleteMessage, 400, model::Error>;
using DeleteMessageUnauthorized = StatusRecord<kDeleteMessage, 401, model::Error>;
using DeleteMessageForbidden = StatusRecord<kDeleteMessage, 403, model::Error>;
using DeleteMessageNotFound = StatusRecord<kDeleteMessage, 404, model::Error>;
using DeleteMessageReader =
    Reader<DeleteMessageOK, DeleteMessageBadRequest, DeleteMessageUnauthorized,
           DeleteMessageForbidden, DeleteMessageNotFound>;

// Without a payload to print, its Error() text is the title and a single blank.
CLARID_EXPORT DeleteMessageOK NewDeleteMessageOK();
CLARID_EXPORT DeleteMessageBadRequest NewDeleteMessageBadRequest();
CLARID_EXPORT DeleteMessageUnauthorized NewDeleteMessageUnauthorized();
CLARID_EXPORT DeleteMessageForbidden NewDeleteMessageForbidden();
// Payload is null here; a record that came from the reader has a made Error, even after an empty
// body.
CLARID_EXPORT DeleteMessageNotFound NewDeleteMessageNotFound();

}  // namespace clarid::client::message
