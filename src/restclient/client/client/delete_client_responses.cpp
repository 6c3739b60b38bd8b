/*
 * Makes value-initialised results for deleting a client, among them one for a client not found.
 */
#include <clarid/restclient/client/client/delete_client_responses.hpp>

namespace clarid::client::client {

DeleteClientOK NewDeleteClientOK() { return {}; }
DeleteClientBadRequest NewDeleteClientBadRequest() { return {}; }
DeleteClientUnauthorized NewDeleteClientUnauthorized() { return {}; }
DeleteClientForbidden NewDeleteClientForbidden() { return {}; }
DeleteClientNotFound NewDeleteClientNotFound() { return {}; }

}  // namespace clarid::client::client
