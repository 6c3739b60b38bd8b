/*
 * Gives each kind of answer to a client update its own maker function, which returns a value made
 * from empty braces.
 */
#include <clarid/restclient/client/client/update_client_responses.hpp>

namespace clarid::client::client {

UpdateClientOK NewUpdateClientOK() { return {}; }
UpdateClientBadRequest NewUpdateClientBadRequest() { return {}; }
UpdateClientUnauthorized NewUpdateClientUnauthorized() { return {}; }
UpdateClientForbidden NewUpdateClientForbidden() { return {}; }
UpdateClientNotFound NewUpdateClientNotFound() { return {}; }

}  // namespace clarid::client::client
