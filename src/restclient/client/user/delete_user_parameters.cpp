/*
 * Carries the parameters for deleting a user, whose ID fills the "id" part of the path.
 */
#include <clarid/restclient/client/user/delete_user_parameters.hpp>

namespace clarid::client::user {

DeleteUserParams NewDeleteUserParams() { return {}; }

Status DeleteUserParams::WriteToRequest(transport::RequestBuilder& request, const Formats&) const {
  writeTimeout(request);
  writePath(request, "id", ID);
  return {};
}

}  // namespace clarid::client::user
