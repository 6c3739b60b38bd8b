/// @file
/// Result records of GetUser, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::user {

// Lists what GET /user/{id} can answer: one UserExternal for 200, and an Error for 400, 401, 403
// or 404. The {id} keeps it apart from getUsers, which is also a GET but on plain /user. A status
// outside the Reader's list, such as 204, is an unexpected one.
inline constexpr OpInfo kGetUser{"getUser", "GET", "/user/{id}"};
using GetUserOK = StatusRecord<kGetUser, 200, model::UserExternal>;
using GetUserBadRequest = StatusRecord<kGetUser, 400, model::Error>;
using GetUserUnauthorized = StatusRecord<kGetUser, 401, model::Error>;
using GetUserForbidden = StatusRecord<kGetUser, 403, model::Error>;
using GetUserNotFound = StatusRecord<kGetUser, 404, model::Error>;
using GetUserReader =
    Reader<GetUserOK, GetUserBadRequest, GetUserUnauthorized, GetUserForbidden, GetUserNotFound>;

CLARID_EXPORT GetUserOK NewGetUserOK();
CLARID_EXPORT GetUserBadRequest NewGetUserBadRequest();
CLARID_EXPORT GetUserUnauthorized NewGetUserUnauthorized();
CLARID_EXPORT GetUserForbidden NewGetUserForbidden();
CLARID_EXPORT GetUserNotFound NewGetUserNotFound();

}  // namespace clarid::client::user
