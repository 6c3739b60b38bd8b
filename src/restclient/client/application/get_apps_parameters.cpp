/*
 * Fills a request for the application list, which takes nothing but the timeout.
 */
#include <clarid/restclient/client/application/get_apps_parameters.hpp>

namespace clarid::client::application {

GetAppsParams NewGetAppsParams() { return {}; }

Status GetAppsParams::WriteToRequest(transport::RequestBuilder& request, const Formats&) const {
  writeTimeout(request);
  return {};
}

}  // namespace clarid::client::application
