/*
 * Makes value-initialised results for the update call: success, plus one type for each kind of
 * refusal, including an unknown application.
 */
#include <clarid/restclient/client/application/update_application_responses.hpp>

namespace clarid::client::application {

UpdateApplicationOK NewUpdateApplicationOK() { return {}; }
UpdateApplicationBadRequest NewUpdateApplicationBadRequest() { return {}; }
UpdateApplicationUnauthorized NewUpdateApplicationUnauthorized() { return {}; }
UpdateApplicationForbidden NewUpdateApplicationForbidden() { return {}; }
UpdateApplicationNotFound NewUpdateApplicationNotFound() { return {}; }

}  // namespace clarid::client::application
