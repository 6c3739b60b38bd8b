// Result records of DeleteUser, one per status it knows.
#pragma once

#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::user {

inline constexpr OpInfo kDeleteUser{"deleteUser", "DELETE", "/user/{id}"};
using DeleteUserOK = StatusRecord<kDeleteUser, 200>;
using DeleteUserBadRequest = StatusRecord<kDeleteUser, 400, model::Error>;
using DeleteUserUnauthorized = StatusRecord<kDeleteUser, 401, model::Error>;
using DeleteUserForbidden = StatusRecord<kDeleteUser, 403, model::Error>;
using DeleteUserNotFound = StatusRecord<kDeleteUser, 404, model::Error>;
using DeleteUserReader = Reader<DeleteUserOK, DeleteUserBadRequest, DeleteUserUnauthorized,
                                DeleteUserForbidden, DeleteUserNotFound>;

DeleteUserOK NewDeleteUserOK();
DeleteUserBadRequest NewDeleteUserBadRequest();
DeleteUserUnauthorized NewDeleteUserUnauthorized();
DeleteUserForbidden NewDeleteUserForbidden();
DeleteUserNotFound NewDeleteUserNotFound();

}  // namespace clarid::client::user
