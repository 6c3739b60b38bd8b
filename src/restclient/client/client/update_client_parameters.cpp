/*
 * Writes the parameters of a client update into a request: the timeout, the body, and the ID as
 * the path's "id".
 */
#include <clarid/restclient/client/client/update_client_parameters.hpp>

namespace clarid::client::client {

UpdateClientParams NewUpdateClientParams() { return {}; }

Status UpdateClientParams::WriteToRequest(transport::RequestBuilder& request,
                                          const Formats&) const {
  writeTimeout(request);
  writeBody(request, Body);
  writePath(request, "id", ID);
  return {};
}

}  // namespace clarid::client::client
