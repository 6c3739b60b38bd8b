/*
 * Makes the default outcome records for changing a chosen user, which add not-found to those for
 * the current user.
 */
#include <clarid/restclient/client/user/update_user_responses.hpp>

namespace clarid::client::user {

UpdateUserOK NewUpdateUserOK() { return {}; }
UpdateUserBadRequest NewUpdateUserBadRequest() { return {}; }
UpdateUserUnauthorized NewUpdateUserUnauthorized() { return {}; }
UpdateUserForbidden NewUpdateUserForbidden() { return {}; }
UpdateUserNotFound NewUpdateUserNotFound() { return {}; }

}  // namespace clarid::client::user
