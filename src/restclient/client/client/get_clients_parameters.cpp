/*
 * Fills a request for the client list, writing the timeout and nothing else.
 */
#include <clarid/restclient/client/client/get_clients_parameters.hpp>

namespace clarid::client::client {

GetClientsParams NewGetClientsParams() { return {}; }

Status GetClientsParams::WriteToRequest(transport::RequestBuilder& request, const Formats&) const {
  writeTimeout(request);
  return {};
}

}  // namespace clarid::client::client
