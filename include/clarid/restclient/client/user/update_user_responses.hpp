// Result records of UpdateUser, one per status it knows.
#pragma once

#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::user {

inline constexpr OpInfo kUpdateUser{"updateUser", "POST", "/user/{id}"};
using UpdateUserOK = StatusRecord<kUpdateUser, 200, model::UserExternal>;
using UpdateUserBadRequest = StatusRecord<kUpdateUser, 400, model::Error>;
using UpdateUserUnauthorized = StatusRecord<kUpdateUser, 401, model::Error>;
using UpdateUserForbidden = StatusRecord<kUpdateUser, 403, model::Error>;
using UpdateUserNotFound = StatusRecord<kUpdateUser, 404, model::Error>;
using UpdateUserReader = Reader<UpdateUserOK, UpdateUserBadRequest, UpdateUserUnauthorized,
                                UpdateUserForbidden, UpdateUserNotFound>;

UpdateUserOK NewUpdateUserOK();
UpdateUserBadRequest NewUpdateUserBadRequest();
UpdateUserUnauthorized NewUpdateUserUnauthorized();
UpdateUserForbidden NewUpdateUserForbidden();
UpdateUserNotFound NewUpdateUserNotFound();

}  // namespace clarid::client::user
