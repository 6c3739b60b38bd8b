/// @file
/// Result records of UpdateUser, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::user {

// Maps the answers to POST /user/{id}: 200 carries a UserExternal, and 400, 401, 403 and 404 each
// carry an Error. Creating is a POST too, so only the {id} in the path separates the two
// operations. A record left out of the Reader's list would be declared but not among the statuses
// the Reader is given.
inline constexpr OpInfo kUpdateUser{"updateUser", "POST", "/user/{id}"};
using UpdateUserOK = StatusRecord<kUpdateUser, 200, model::UserExternal>;
using UpdateUserBadRequest = StatusRecord<kUpdateUser, 400, model::Error>;
using UpdateUserUnauthorized = StatusRecord<kUpdateUser, 401, model::Error>;
using UpdateUserForbidden = StatusRecord<kUpdateUser, 403, model::Error>;
using UpdateUserNotFound = StatusRecord<kUpdateUser, 404, model::Error>;
using UpdateUserReader = Reader<UpdateUserOK, UpdateUserBadRequest, UpdateUserUnauthorized,
                                UpdateUserForbidden, UpdateUserNotFound>;

CLARID_EXPORT UpdateUserOK NewUpdateUserOK();
CLARID_EXPORT UpdateUserBadRequest NewUpdateUserBadRequest();
CLARID_EXPORT UpdateUserUnauthorized NewUpdateUserUnauthorized();
CLARID_EXPORT UpdateUserForbidden NewUpdateUserForbidden();
CLARID_EXPORT UpdateUserNotFound NewUpdateUserNotFound();

}  // namespace clarid::client::user
