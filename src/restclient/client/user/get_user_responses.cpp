/*
 * Makes the default outcome records for reading one user, including not-found since the request
 * names an id.
 */
#include <clarid/restclient/client/user/get_user_responses.hpp>

namespace clarid::client::user {

GetUserOK NewGetUserOK() { return {}; }
GetUserBadRequest NewGetUserBadRequest() { return {}; }
GetUserUnauthorized NewGetUserUnauthorized() { return {}; }
GetUserForbidden NewGetUserForbidden() { return {}; }
GetUserNotFound NewGetUserNotFound() { return {}; }

}  // namespace clarid::client::user
