/*
 * Fills a request to delete a client with the timeout and the id for the path.
 */
#include <clarid/restclient/client/client/delete_client_parameters.hpp>

namespace clarid::client::client {

DeleteClientParams NewDeleteClientParams() { return {}; }

Status DeleteClientParams::WriteToRequest(transport::RequestBuilder& request,
                                          const Formats&) const {
  writeTimeout(request);
  writePath(request, "id", ID);
  return {};
}

}  // namespace clarid::client::client
