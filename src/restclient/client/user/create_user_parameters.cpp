/*
 * Makes empty parameters for creating a user and writes their timeout and body into a request.
 */
#include <clarid/restclient/client/user/create_user_parameters.hpp>

namespace clarid::client::user {

CreateUserParams NewCreateUserParams() { return {}; }

Status CreateUserParams::WriteToRequest(transport::RequestBuilder& request, const Formats&) const {
  writeTimeout(request);
  writeBody(request, Body);
  return {};
}

}  // namespace clarid::client::user
