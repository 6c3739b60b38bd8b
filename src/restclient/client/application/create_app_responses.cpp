/*
 * Makes value-initialised results for the create call, one for success and three for refusals.
 */
#include <clarid/restclient/client/application/create_app_responses.hpp>

namespace clarid::client::application {

CreateAppOK NewCreateAppOK() { return {}; }
CreateAppBadRequest NewCreateAppBadRequest() { return {}; }
CreateAppUnauthorized NewCreateAppUnauthorized() { return {}; }
CreateAppForbidden NewCreateAppForbidden() { return {}; }

}  // namespace clarid::client::application
