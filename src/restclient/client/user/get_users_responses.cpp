/*
 * Makes the default outcome records for listing users: success, unauthorized and forbidden.
 */
#include <clarid/restclient/client/user/get_users_responses.hpp>

namespace clarid::client::user {

GetUsersOK NewGetUsersOK() { return {}; }
GetUsersUnauthorized NewGetUsersUnauthorized() { return {}; }
GetUsersForbidden NewGetUsersForbidden() { return {}; }

}  // namespace clarid::client::user
