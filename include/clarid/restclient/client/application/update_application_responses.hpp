/// @file
/// Result records of UpdateApplication, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::application {

// Gives each status of the update its own record type: 200 carries an application, while 400, 401,
// 403 and 404 carry a model::Error. UpdateApplicationReader lists all five, so a change to the
// aliases must be matched there. The path is the one kDeleteApp uses, and the method PUT tells the
// two apart.
inline constexpr OpInfo kUpdateApplication{"updateApplication", "PUT", "/application/{id}"};
using UpdateApplicationOK = StatusRecord<kUpdateApplication, 200, model::Application>;
using UpdateApplicationBadRequest = StatusRecord<kUpdateApplication, 400, model::Error>;
using UpdateApplicationUnauthorized = StatusRecord<kUpdateApplication, 401, model::Error>;
using UpdateApplicationForbidden = StatusRecord<kUpdateApplication, 403, model::Error>;
using UpdateApplicationNotFound = StatusRecord<kUpdateApplication, 404, model::Error>;
using UpdateApplicationReader =
    Reader<UpdateApplicationOK, UpdateApplicationBadRequest, UpdateApplicationUnauthorized,
           UpdateApplicationForbidden, UpdateApplicationNotFound>;

// Has the payload type of CreateAppOK but is a distinct type, since kUpdateApplication is part of
// it.
CLARID_EXPORT UpdateApplicationOK NewUpdateApplicationOK();
CLARID_EXPORT UpdateApplicationBadRequest NewUpdateApplicationBadRequest();
CLARID_EXPORT UpdateApplicationUnauthorized NewUpdateApplicationUnauthorized();
CLARID_EXPORT UpdateApplicationForbidden NewUpdateApplicationForbidden();
CLARID_EXPORT UpdateApplicationNotFound NewUpdateApplicationNotFound();

}  // namespace clarid::client::application
