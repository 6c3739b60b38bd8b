/*
 * Fills a create request with the timeout and the body; this call has no path parameter.
 */
#include <clarid/restclient/client/application/create_app_parameters.hpp>

namespace clarid::client::application {

CreateAppParams NewCreateAppParams() { return {}; }

Status CreateAppParams::WriteToRequest(transport::RequestBuilder& request, const Formats&) const {
  writeTimeout(request);
  writeBody(request, Body);
  return {};
}

}  // namespace clarid::client::application
