/// @file
/// Result records of CurrentUser, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::user {

// Ties GET /current/user to its outcomes: a UserExternal for 200, an Error for 401 or 403. Neither
// 400 nor 404 is listed, unlike for getUser, so either of them is an unexpected status here.
inline constexpr OpInfo kCurrentUser{"currentUser", "GET", "/current/user"};
using CurrentUserOK = StatusRecord<kCurrentUser, 200, model::UserExternal>;
using CurrentUserUnauthorized = StatusRecord<kCurrentUser, 401, model::Error>;
using CurrentUserForbidden = StatusRecord<kCurrentUser, 403, model::Error>;
using CurrentUserReader = Reader<CurrentUserOK, CurrentUserUnauthorized, CurrentUserForbidden>;

CLARID_EXPORT CurrentUserOK NewCurrentUserOK();
CLARID_EXPORT CurrentUserUnauthorized NewCurrentUserUnauthorized();
CLARID_EXPORT CurrentUserForbidden NewCurrentUserForbidden();

}  // namespace clarid::client::user
