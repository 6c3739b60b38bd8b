/*
 * Carries the parameters for reading one user, chosen by the ID written into the path.
 */
#include <clarid/restclient/client/user/get_user_parameters.hpp>

namespace clarid::client::user {

GetUserParams NewGetUserParams() { return {}; }

Status GetUserParams::WriteToRequest(transport::RequestBuilder& request, const Formats&) const {
  writeTimeout(request);
  writePath(request, "id", ID);
  return {};
}

}  // namespace clarid::client::user
