/// @file
/// Result records of CreateUser, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::user {

// Binds POST /user to the answers it knows: 200 carries a UserExternal, while 400, 401 and 403
// carry an Error. A further status needs both a record and a place in the Reader's list; 201, say,
// has neither and so is an unexpected status.
inline constexpr OpInfo kCreateUser{"createUser", "POST", "/user"};
using CreateUserOK = StatusRecord<kCreateUser, 200, model::UserExternal>;
using CreateUserBadRequest = StatusRecord<kCreateUser, 400, model::Error>;
using CreateUserUnauthorized = StatusRecord<kCreateUser, 401, model::Error>;
using CreateUserForbidden = StatusRecord<kCreateUser, 403, model::Error>;
using CreateUserReader =
    Reader<CreateUserOK, CreateUserBadRequest, CreateUserUnauthorized, CreateUserForbidden>;

CLARID_EXPORT CreateUserOK NewCreateUserOK();
CLARID_EXPORT CreateUserBadRequest NewCreateUserBadRequest();
CLARID_EXPORT CreateUserUnauthorized NewCreateUserUnauthorized();
CLARID_EXPORT CreateUserForbidden NewCreateUserForbidden();

}  // namespace clarid::client::user
