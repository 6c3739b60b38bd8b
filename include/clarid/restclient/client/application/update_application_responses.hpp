// Result records of UpdateApplication, one per status it knows.
#pragma once

#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::application {

inline constexpr OpInfo kUpdateApplication{"updateApplication", "PUT", "/application/{id}"};
using UpdateApplicationOK = StatusRecord<kUpdateApplication, 200, model::Application>;
using UpdateApplicationBadRequest = StatusRecord<kUpdateApplication, 400, model::Error>;
using UpdateApplicationUnauthorized = StatusRecord<kUpdateApplication, 401, model::Error>;
using UpdateApplicationForbidden = StatusRecord<kUpdateApplication, 403, model::Error>;
using UpdateApplicationNotFound = StatusRecord<kUpdateApplication, 404, model::Error>;
using UpdateApplicationReader =
    Reader<UpdateApplicationOK, UpdateApplicationBadRequest, UpdateApplicationUnauthorized,
           UpdateApplicationForbidden, UpdateApplicationNotFound>;

UpdateApplicationOK NewUpdateApplicationOK();
UpdateApplicationBadRequest NewUpdateApplicationBadRequest();
UpdateApplicationUnauthorized NewUpdateApplicationUnauthorized();
UpdateApplicationForbidden NewUpdateApplicationForbidden();
UpdateApplicationNotFound NewUpdateApplicationNotFound();

}  // namespace clarid::client::application
