/*
 * Makes value-initialised results for creating a client, one for success and three for refusals.
 */
#include <clarid/restclient/client/client/create_client_responses.hpp>

namespace clarid::client::client {

CreateClientOK NewCreateClientOK() { return {}; }
CreateClientBadRequest NewCreateClientBadRequest() { return {}; }
CreateClientUnauthorized NewCreateClientUnauthorized() { return {}; }
CreateClientForbidden NewCreateClientForbidden() { return {}; }

}  // namespace clarid::client::client
