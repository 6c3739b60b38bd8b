/*
 * Carries the parameters for reading the current user; no id is written, only the timeout.
 */
#include <clarid/restclient/client/user/current_user_parameters.hpp>

namespace clarid::client::user {

CurrentUserParams NewCurrentUserParams() { return {}; }

Status CurrentUserParams::WriteToRequest(transport::RequestBuilder& request, const Formats&) const {
  writeTimeout(request);
  return {};
}

}  // namespace clarid::client::user
