/*
 * Makes the default outcome records for changing the current user; there is no not-found record,
 * as no id is sent.
 */
#include <clarid/restclient/client/user/update_current_user_responses.hpp>

namespace clarid::client::user {

UpdateCurrentUserOK NewUpdateCurrentUserOK() { return {}; }
UpdateCurrentUserBadRequest NewUpdateCurrentUserBadRequest() { return {}; }
UpdateCurrentUserUnauthorized NewUpdateCurrentUserUnauthorized() { return {}; }
UpdateCurrentUserForbidden NewUpdateCurrentUserForbidden() { return {}; }

}  // namespace clarid::client::user
