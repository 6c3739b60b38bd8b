// Result records of CreateUser, one per status it knows.
#pragma once

#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::user {

inline constexpr OpInfo kCreateUser{"createUser", "POST", "/user"};
using CreateUserOK = StatusRecord<kCreateUser, 200, model::UserExternal>;
using CreateUserBadRequest = StatusRecord<kCreateUser, 400, model::Error>;
using CreateUserUnauthorized = StatusRecord<kCreateUser, 401, model::Error>;
using CreateUserForbidden = StatusRecord<kCreateUser, 403, model::Error>;
using CreateUserReader =
    Reader<CreateUserOK, CreateUserBadRequest, CreateUserUnauthorized, CreateUserForbidden>;

CreateUserOK NewCreateUserOK();
CreateUserBadRequest NewCreateUserBadRequest();
CreateUserUnauthorized NewCreateUserUnauthorized();
CreateUserForbidden NewCreateUserForbidden();

}  // namespace clarid::client::user
