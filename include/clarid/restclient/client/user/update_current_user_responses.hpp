/// @file
/// Result records of UpdateCurrentUser, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::user {

// Sets out the answers to POST /current/user/password. The 200 record names no model type, so
// unlike UpdateUserOK it does not bring back a user; 400, 401 and 403 each carry an Error. A 404
// is not in the Reader's list and so is an unexpected status here, whereas updateUser has a record
// for it.
inline constexpr OpInfo kUpdateCurrentUser{"updateCurrentUser", "POST", "/current/user/password"};
using UpdateCurrentUserOK = StatusRecord<kUpdateCurrentUser, 200>;
using UpdateCurrentUserBadRequest = StatusRecord<kUpdateCurrentUser, 400, model::Error>;
using UpdateCurrentUserUnauthorized = StatusRecord<kUpdateCurrentUser, 401, model::Error>;
using UpdateCurrentUserForbidden = StatusRecord<kUpdateCurrentUser, 403, model::Error>;
using UpdateCurrentUserReader = Reader<UpdateCurrentUserOK, UpdateCurrentUserBadRequest,
                                       UpdateCurrentUserUnauthorized, UpdateCurrentUserForbidden>;

CLARID_EXPORT UpdateCurrentUserOK NewUpdateCurrentUserOK();
CLARID_EXPORT UpdateCurrentUserBadRequest NewUpdateCurrentUserBadRequest();
CLARID_EXPORT UpdateCurrentUserUnauthorized NewUpdateCurrentUserUnauthorized();
CLARID_EXPORT UpdateCurrentUserForbidden NewUpdateCurrentUserForbidden();

}  // namespace clarid::client::user
