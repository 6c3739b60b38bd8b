/*
 * Fills a request to create a client with the timeout and the body, without a path parameter.
 */
#include <clarid/restclient/client/client/create_client_parameters.hpp>

namespace clarid::client::client {

CreateClientParams NewCreateClientParams() { return {}; }

Status CreateClientParams::WriteToRequest(transport::RequestBuilder& request,
                                          const Formats&) const {
  writeTimeout(request);
  writeBody(request, Body);
  return {};
}

}  // namespace clarid::client::client
