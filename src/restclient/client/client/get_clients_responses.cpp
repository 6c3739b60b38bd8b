/*
 * Makes value-initialised results for listing clients: success, unauthorized and forbidden.
 */
#include <clarid/restclient/client/client/get_clients_responses.hpp>

namespace clarid::client::client {

GetClientsOK NewGetClientsOK() { return {}; }
GetClientsUnauthorized NewGetClientsUnauthorized() { return {}; }
GetClientsForbidden NewGetClientsForbidden() { return {}; }

}  // namespace clarid::client::client
