/// @file
/// Result records of UpdateClient, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::client {

// Being a template argument of each record below, this has to stay a compile-time constant. It
// also makes the record types the operation's own: a 404 here is a different type from another
// operation's 404, even with the same model::Error payload.
inline constexpr OpInfo kUpdateClient{"updateClient", "PUT", "/client/{id}"};
using UpdateClientOK = StatusRecord<kUpdateClient, 200, model::Client>;
using UpdateClientBadRequest = StatusRecord<kUpdateClient, 400, model::Error>;
using UpdateClientUnauthorized = StatusRecord<kUpdateClient, 401, model::Error>;
using UpdateClientForbidden = StatusRecord<kUpdateClient, 403, model::Error>;
using UpdateClientNotFound = StatusRecord<kUpdateClient, 404, model::Error>;
using UpdateClientReader = Reader<UpdateClientOK, UpdateClientBadRequest, UpdateClientUnauthorized,
                                  UpdateClientForbidden, UpdateClientNotFound>;

CLARID_EXPORT UpdateClientOK NewUpdateClientOK();
// The four failure records all carry model::Error, so the status in the type is what tells them
// apart, such as 400 here from 404 in the last one.
CLARID_EXPORT UpdateClientBadRequest NewUpdateClientBadRequest();
CLARID_EXPORT UpdateClientUnauthorized NewUpdateClientUnauthorized();
CLARID_EXPORT UpdateClientForbidden NewUpdateClientForbidden();
CLARID_EXPORT UpdateClientNotFound NewUpdateClientNotFound();

}  // namespace clarid::client::client
