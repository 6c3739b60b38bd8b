/// @file
/// Result records of GetApps, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::application {

// Maps 200 to a list of applications, and 401 and 403 to a model::Error; GetAppsReader gathers the
// three. The path is the same as that of kCreateApp, so only the method, GET instead of POST,
// separates the two requests.
inline constexpr OpInfo kGetApps{"getApps", "GET", "/application"};
using GetAppsOK = StatusRecord<kGetApps, 200, ListOf<model::Application>>;
using GetAppsUnauthorized = StatusRecord<kGetApps, 401, model::Error>;
using GetAppsForbidden = StatusRecord<kGetApps, 403, model::Error>;
using GetAppsReader = Reader<GetAppsOK, GetAppsUnauthorized, GetAppsForbidden>;

CLARID_EXPORT GetAppsOK NewGetAppsOK();
CLARID_EXPORT GetAppsUnauthorized NewGetAppsUnauthorized();
CLARID_EXPORT GetAppsForbidden NewGetAppsForbidden();

}  // namespace clarid::client::application
