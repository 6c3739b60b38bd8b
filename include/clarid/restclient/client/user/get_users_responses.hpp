/// @file
/// Result records of GetUsers, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::user {

// Pairs GET /user with its outcomes; createUser has the same path and differs by its method.
// Success carries a ListOf of UserExternal, not a single one, and 400 and 404 are not among the
// known statuses.
inline constexpr OpInfo kGetUsers{"getUsers", "GET", "/user"};
using GetUsersOK = StatusRecord<kGetUsers, 200, ListOf<model::UserExternal>>;
using GetUsersUnauthorized = StatusRecord<kGetUsers, 401, model::Error>;
using GetUsersForbidden = StatusRecord<kGetUsers, 403, model::Error>;
using GetUsersReader = Reader<GetUsersOK, GetUsersUnauthorized, GetUsersForbidden>;

CLARID_EXPORT GetUsersOK NewGetUsersOK();
CLARID_EXPORT GetUsersUnauthorized NewGetUsersUnauthorized();
CLARID_EXPORT GetUsersForbidden NewGetUsersForbidden();

}  // namespace clarid::client::user
