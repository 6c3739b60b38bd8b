/*
 * Makes the default record for each listed outcome of creating a user, from success to forbidden.
 */
#include <clarid/restclient/client/user/create_user_responses.hpp>

namespace clarid::client::user {

CreateUserOK NewCreateUserOK() { return {}; }
CreateUserBadRequest NewCreateUserBadRequest() { return {}; }
CreateUserUnauthorized NewCreateUserUnauthorized() { return {}; }
CreateUserForbidden NewCreateUserForbidden() { return {}; }

}  // namespace clarid::client::user
