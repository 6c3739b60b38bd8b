/// @file
/// Result records of CreateClient, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::client {

// Maps the answers to a client's creation: 200 gives the Client, 400, 401 and 403 give records
// with an Error, and a 404 or 500 is not listed, so the reader returns UnexpectedStatusError. The
// records take this descriptor by reference as a template argument, which is why it needs static
// storage.
inline constexpr OpInfo kCreateClient{"createClient", "POST", "/client"};
using CreateClientOK = StatusRecord<kCreateClient, 200, model::Client>;
using CreateClientBadRequest = StatusRecord<kCreateClient, 400, model::Error>;
using CreateClientUnauthorized = StatusRecord<kCreateClient, 401, model::Error>;
using CreateClientForbidden = StatusRecord<kCreateClient, 403, model::Error>;
using CreateClientReader =
    Reader<CreateClientOK, CreateClientBadRequest, CreateClientUnauthorized, CreateClientForbidden>;

CLARID_EXPORT CreateClientOK NewCreateClientOK();
CLARID_EXPORT CreateClientBadRequest NewCreateClientBadRequest();
CLARID_EXPORT CreateClientUnauthorized NewCreateClientUnauthorized();
CLARID_EXPORT CreateClientForbidden NewCreateClientForbidden();

}  // namespace clarid::client::client
