/*
 * Carries the parameters for changing the current user: a timeout and a body, with no id to choose
 * another user.
 */
#include <clarid/restclient/client/user/update_current_user_parameters.hpp>

namespace clarid::client::user {

UpdateCurrentUserParams NewUpdateCurrentUserParams() { return {}; }

Status UpdateCurrentUserParams::WriteToRequest(transport::RequestBuilder& request,
                                               const Formats&) const {
  writeTimeout(request);
  writeBody(request, Body);
  return {};
}

}  // namespace clarid::client::user
