/*
 * Fills a delete request with the timeout and the id that goes into the path.
 */
#include <clarid/restclient/client/application/delete_app_parameters.hpp>

namespace clarid::client::application {

DeleteAppParams NewDeleteAppParams() { return {}; }

Status DeleteAppParams::WriteToRequest(transport::RequestBuilder& request, const Formats&) const {
  writeTimeout(request);
  writePath(request, "id", ID);
  return {};
}

}  // namespace clarid::client::application
