/*
 * Makes the default outcome records for reading the current user: success, unauthorized and
 * forbidden.
 */
#include <clarid/restclient/client/user/current_user_responses.hpp>

namespace clarid::client::user {

CurrentUserOK NewCurrentUserOK() { return {}; }
CurrentUserUnauthorized NewCurrentUserUnauthorized() { return {}; }
CurrentUserForbidden NewCurrentUserForbidden() { return {}; }

}  // namespace clarid::client::user
