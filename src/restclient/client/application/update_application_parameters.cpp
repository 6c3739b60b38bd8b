/*
 * Fills an update request with the timeout, the body holding the new values, and the id that
 * selects the application.
 */
#include <clarid/restclient/client/application/update_application_parameters.hpp>

namespace clarid::client::application {

UpdateApplicationParams NewUpdateApplicationParams() { return {}; }

Status UpdateApplicationParams::WriteToRequest(transport::RequestBuilder& request,
                                               const Formats&) const {
  writeTimeout(request);
  writeBody(request, Body);
  writePath(request, "id", ID);
  return {};
}

}  // namespace clarid::client::application
