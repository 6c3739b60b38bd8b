/*
 * Carries the parameters for asking the server's version; the timeout is all that is written.
 */
#include <clarid/restclient/client/version/get_version_parameters.hpp>

namespace clarid::client::version {

GetVersionParams NewGetVersionParams() { return {}; }

Status GetVersionParams::WriteToRequest(transport::RequestBuilder& request, const Formats&) const {
  writeTimeout(request);
  return {};
}

}  // namespace clarid::client::version
