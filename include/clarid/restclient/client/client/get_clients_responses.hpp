/// @file
/// Result records of GetClients, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::client {

// Maps the answers to the client listing: 200 carries a list, and as just 401 and 403 are listed
// as errors, a 400 ends in UnexpectedStatusError.
inline constexpr OpInfo kGetClients{"getClients", "GET", "/client"};
using GetClientsOK = StatusRecord<kGetClients, 200, ListOf<model::Client>>;
using GetClientsUnauthorized = StatusRecord<kGetClients, 401, model::Error>;
using GetClientsForbidden = StatusRecord<kGetClients, 403, model::Error>;
using GetClientsReader = Reader<GetClientsOK, GetClientsUnauthorized, GetClientsForbidden>;

// The list starts absent and stays so after an empty body, unlike single-record payloads, which
// are made before decoding.
CLARID_EXPORT GetClientsOK NewGetClientsOK();
CLARID_EXPORT GetClientsUnauthorized NewGetClientsUnauthorized();
CLARID_EXPORT GetClientsForbidden NewGetClientsForbidden();

}  // namespace clarid::client::client
