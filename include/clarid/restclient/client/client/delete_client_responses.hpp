/// @file
/// Result records of DeleteClient, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::client {

// Maps the answers to a client's deletion: 200 is a success without payload, while 400, 401, 403
// and 404 carry the server's Error. A 500 ends in UnexpectedStatusError.
inline constexpr OpInfo kDeleteClient{"deleteClient", "DELETE", "/client/{id}"};
using DeleteClientOK = StatusRecord<kDeleteClient, 200>;
using DeleteClientBadRequest = StatusRecord<kDeleteClient, 400, model::Error>;
using DeleteClientUnauthorized = StatusRecord<kDeleteClient, 401, model::Error>;
using DeleteClientForbidden = StatusRecord<kDeleteClient, 403, model::Error>;
using DeleteClientNotFound = StatusRecord<kDeleteClient, 404, model::Error>;
using DeleteClientReader = Reader<DeleteClientOK, DeleteClientBadRequest, DeleteClientUnauthorized,
                                  DeleteClientForbidden, DeleteClientNotFound>;

// Has no Payload field: without a third argument StatusRecord picks its NoPayload form, which
// leaves the body unread.
CLARID_EXPORT DeleteClientOK NewDeleteClientOK();
CLARID_EXPORT DeleteClientBadRequest NewDeleteClientBadRequest();
CLARID_EXPORT DeleteClientUnauthorized NewDeleteClientUnauthorized();
CLARID_EXPORT DeleteClientForbidden NewDeleteClientForbidden();
// Its Error() text shows the path pattern, not the ID asked for: "[DELETE /client/{id}][404]
// deleteClientNotFound" and then the payload.
CLARID_EXPORT DeleteClientNotFound NewDeleteClientNotFound();

}  // namespace clarid::client::client
