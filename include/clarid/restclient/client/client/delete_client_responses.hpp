// Result records of DeleteClient, one per status it knows.
#pragma once

#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::client {

inline constexpr OpInfo kDeleteClient{"deleteClient", "DELETE", "/client/{id}"};
using DeleteClientOK = StatusRecord<kDeleteClient, 200>;
using DeleteClientBadRequest = StatusRecord<kDeleteClient, 400, model::Error>;
using DeleteClientUnauthorized = StatusRecord<kDeleteClient, 401, model::Error>;
using DeleteClientForbidden = StatusRecord<kDeleteClient, 403, model::Error>;
using DeleteClientNotFound = StatusRecord<kDeleteClient, 404, model::Error>;
using DeleteClientReader = Reader<DeleteClientOK, DeleteClientBadRequest, DeleteClientUnauthorized,
                                  DeleteClientForbidden, DeleteClientNotFound>;

DeleteClientOK NewDeleteClientOK();
DeleteClientBadRequest NewDeleteClientBadRequest();
DeleteClientUnauthorized NewDeleteClientUnauthorized();
DeleteClientForbidden NewDeleteClientForbidden();
DeleteClientNotFound NewDeleteClientNotFound();

}  // namespace clarid::client::client
