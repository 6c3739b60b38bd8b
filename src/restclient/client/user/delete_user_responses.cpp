/*
 * Makes the default outcome records for deleting a user, with bad request and not-found covering a
 * faulty or unknown id.
 */
#include <clarid/restclient/client/user/delete_user_responses.hpp>

namespace clarid::client::user {

DeleteUserOK NewDeleteUserOK() { return {}; }
DeleteUserBadRequest NewDeleteUserBadRequest() { return {}; }
DeleteUserUnauthorized NewDeleteUserUnauthorized() { return {}; }
DeleteUserForbidden NewDeleteUserForbidden() { return {}; }
DeleteUserNotFound NewDeleteUserNotFound() { return {}; }

}  // namespace clarid::client::user
