/*
 * Carries the parameters for changing a chosen user: the body holds the change and ID selects the
 * user.
 */
#include <clarid/restclient/client/user/update_user_parameters.hpp>

namespace clarid::client::user {

UpdateUserParams NewUpdateUserParams() { return {}; }

Status UpdateUserParams::WriteToRequest(transport::RequestBuilder& request, const Formats&) const {
  writeTimeout(request);
  writeBody(request, Body);
  writePath(request, "id", ID);
  return {};
}

}  // namespace clarid::client::user
