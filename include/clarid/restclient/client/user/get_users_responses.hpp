// Result records of GetUsers, one per status it knows.
#pragma once

#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::user {

inline constexpr OpInfo kGetUsers{"getUsers", "GET", "/user"};
using GetUsersOK = StatusRecord<kGetUsers, 200, ListOf<model::UserExternal>>;
using GetUsersUnauthorized = StatusRecord<kGetUsers, 401, model::Error>;
using GetUsersForbidden = StatusRecord<kGetUsers, 403, model::Error>;
using GetUsersReader = Reader<GetUsersOK, GetUsersUnauthorized, GetUsersForbidden>;

GetUsersOK NewGetUsersOK();
GetUsersUnauthorized NewGetUsersUnauthorized();
GetUsersForbidden NewGetUsersForbidden();

}  // namespace clarid::client::user
