/*
 * Makes value-initialised results for the list call: success, unauthorized and forbidden.
 */
#include <clarid/restclient/client/application/get_apps_responses.hpp>

namespace clarid::client::application {

GetAppsOK NewGetAppsOK() { return {}; }
GetAppsUnauthorized NewGetAppsUnauthorized() { return {}; }
GetAppsForbidden NewGetAppsForbidden() { return {}; }

}  // namespace clarid::client::application
