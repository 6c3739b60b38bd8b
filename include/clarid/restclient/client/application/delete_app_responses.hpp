/// @file
/// Result records of DeleteApp, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::application {

// Describes the operation and gives each status its own record type, which DeleteAppReader then
// gathers into one list. The statuses 400, 401, 403 and 404 carry a model::Error. The {id} in the
// path is the place of the application's ID, the value that DeleteAppParams holds.
inline constexpr OpInfo kDeleteApp{"deleteApp", "DELETE", "/application/{id}"};
using DeleteAppOK = StatusRecord<kDeleteApp, 200>;
using DeleteAppBadRequest = StatusRecord<kDeleteApp, 400, model::Error>;
using DeleteAppUnauthorized = StatusRecord<kDeleteApp, 401, model::Error>;
using DeleteAppForbidden = StatusRecord<kDeleteApp, 403, model::Error>;
using DeleteAppNotFound = StatusRecord<kDeleteApp, 404, model::Error>;
using DeleteAppReader = Reader<DeleteAppOK, DeleteAppBadRequest, DeleteAppUnauthorized,
                               DeleteAppForbidden, DeleteAppNotFound>;

// Names no payload type, unlike the error records below.
CLARID_EXPORT DeleteAppOK NewDeleteAppOK();
CLARID_EXPORT DeleteAppBadRequest NewDeleteAppBadRequest();
CLARID_EXPORT DeleteAppUnauthorized NewDeleteAppUnauthorized();
CLARID_EXPORT DeleteAppForbidden NewDeleteAppForbidden();
CLARID_EXPORT DeleteAppNotFound NewDeleteAppNotFound();

}  // namespace clarid::client::application
