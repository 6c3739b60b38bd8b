/// @file
/// Result records of DeleteAppMessages, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::message {

// Maps the answers to deleting one application's messages: 200 brings no payload, 400, 401, 403
// and 404 bring the server's Error, and other statuses become UnexpectedStatusError.
// GetAppMessages uses the same path pattern, so the method alone sets the two requests apart.
inline constexpr OpInfo kDeleteAppMessages{"deleteAppMessages", "DELETE",
                                           "/application/{id}/message"};
using DeleteAppMessagesOK = StatusRecord<kDeleteAppMessages, 200>;
using DeleteAppMessagesBadRequest = StatusRecord<kDeleteAppMessages, 400, model::Error>;
using DeleteAppMessagesUnauthorized = StatusRecord<kDeleteAppMessages, 401, model::Error>;
using DeleteAppMessagesForbidden = StatusRecord<kDeleteAppMessages, 403, model::Error>;
using DeleteAppMessagesNotFound = StatusRecord<kDeleteAppMessages, 404, model::Error>;
using DeleteAppMessagesReader =
    Reader<DeleteAppMessagesOK, DeleteAppMessagesBadRequest, DeleteAppMessagesUnauthorized,
           DeleteAppMessagesForbidden, DeleteAppMessagesNotFound>;

// The reader returns this for a 200 whatever the body holds, since the payload-free record's
// readResponse does nothing and cannot fail.
CLARID_EXPORT DeleteAppMessagesOK NewDeleteAppMessagesOK();
CLARID_EXPORT DeleteAppMessagesBadRequest NewDeleteAppMessagesBadRequest();
CLARID_EXPORT DeleteAppMessagesUnauthorized NewDeleteAppMessagesUnauthorized();
CLARID_EXPORT DeleteAppMessagesForbidden NewDeleteAppMessagesForbidden();
CLARID_EXPORT DeleteAppMessagesNotFound NewDeleteAppMessagesNotFound();

}  // namespace clarid::client::message
