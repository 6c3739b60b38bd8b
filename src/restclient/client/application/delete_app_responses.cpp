/*
 * Makes value-initialised results for the delete call; unlike creation, it has one for an
 * application not found.
 */
#include <clarid/restclient/client/application/delete_app_responses.hpp>

namespace clarid::client::application {

DeleteAppOK NewDeleteAppOK() { return {}; }
DeleteAppBadRequest NewDeleteAppBadRequest() { return {}; }
DeleteAppUnauthorized NewDeleteAppUnauthorized() { return {}; }
DeleteAppForbidden NewDeleteAppForbidden() { return {}; }
DeleteAppNotFound NewDeleteAppNotFound() { return {}; }

}  // namespace clarid::client::application
