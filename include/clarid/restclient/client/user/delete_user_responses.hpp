/// @file
/// Result records of DeleteUser, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::user {

// Describes DELETE /user/{id}, a path shared with getUser and updateUser, so the method alone
// tells the three apart. The 200 record names no model type, while the four error records each
// carry an Error.
inline constexpr OpInfo kDeleteUser{"deleteUser", "DELETE", "/user/{id}"};
using DeleteUserOK = StatusRecord<kDeleteUser, 200>;
using DeleteUserBadRequest = StatusRecord<kDeleteUser, 400, model::Error>;
using DeleteUserUnauthorized = StatusRecord<kDeleteUser, 401, model::Error>;
using DeleteUserForbidden = StatusRecord<kDeleteUser, 403, model::Error>;
using DeleteUserNotFound = StatusRecord<kDeleteUser, 404, model::Error>;
using DeleteUserReader = Reader<DeleteUserOK, DeleteUserBadRequest, DeleteUserUnauthorized,
                                DeleteUserForbidden, DeleteUserNotFound>;

CLARID_EXPORT DeleteUserOK NewDeleteUserOK();
CLARID_EXPORT DeleteUserBadRequest NewDeleteUserBadRequest();
CLARID_EXPORT DeleteUserUnauthorized NewDeleteUserUnauthorized();
CLARID_EXPORT DeleteUserForbidden NewDeleteUserForbidden();
// Being in the Reader's list, a 404 has this record of its own instead of counting as an
// unexpected status.
CLARID_EXPORT DeleteUserNotFound NewDeleteUserNotFound();

}  // namespace clarid::client::user
