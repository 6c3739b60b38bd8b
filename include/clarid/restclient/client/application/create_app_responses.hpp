/// @file
/// Result records of CreateApp, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::application {

// Ties each status to the payload it carries: 200 an application, and 400, 401 and 403 a
// model::Error. CreateAppReader lists the same four record types, so a further status needs both
// its own alias and an entry in that list.
inline constexpr OpInfo kCreateApp{"createApp", "POST", "/application"};
using CreateAppOK = StatusRecord<kCreateApp, 200, model::Application>;
using CreateAppBadRequest = StatusRecord<kCreateApp, 400, model::Error>;
using CreateAppUnauthorized = StatusRecord<kCreateApp, 401, model::Error>;
using CreateAppForbidden = StatusRecord<kCreateApp, 403, model::Error>;
using CreateAppReader =
    Reader<CreateAppOK, CreateAppBadRequest, CreateAppUnauthorized, CreateAppForbidden>;

// Returned by value, so each call gives the caller a separate record.
CLARID_EXPORT CreateAppOK NewCreateAppOK();
CLARID_EXPORT CreateAppBadRequest NewCreateAppBadRequest();
CLARID_EXPORT CreateAppUnauthorized NewCreateAppUnauthorized();
CLARID_EXPORT CreateAppForbidden NewCreateAppForbidden();

}  // namespace clarid::client::application
