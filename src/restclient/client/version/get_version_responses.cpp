/*
 * Makes the default success record, the one outcome built for the version request.
 */
#include <clarid/restclient/client/version/get_version_responses.hpp>

namespace clarid::client::version {

GetVersionOK NewGetVersionOK() { return {}; }

}  // namespace clarid::client::version
