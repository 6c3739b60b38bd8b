/*
 * Carries the parameters for listing users; no limit or filter is written, only the timeout.
 */
#include <clarid/restclient/client/user/get_users_parameters.hpp>

namespace clarid::client::user {

GetUsersParams NewGetUsersParams() { return {}; }

Status GetUsersParams::WriteToRequest(transport::RequestBuilder& request, const Formats&) const {
  writeTimeout(request);
  return {};
}

}  // namespace clarid::client::user
