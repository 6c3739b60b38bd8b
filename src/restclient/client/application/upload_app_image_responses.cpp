/*
 * Makes value-initialised results for the image upload, which besides the refusals has a type for
 * an internal server error.
 */
#include <clarid/restclient/client/application/upload_app_image_responses.hpp>

namespace clarid::client::application {

UploadAppImageOK NewUploadAppImageOK() { return {}; }
UploadAppImageBadRequest NewUploadAppImageBadRequest() { return {}; }
UploadAppImageUnauthorized NewUploadAppImageUnauthorized() { return {}; }
UploadAppImageForbidden NewUploadAppImageForbidden() { return {}; }
UploadAppImageNotFound NewUploadAppImageNotFound() { return {}; }
UploadAppImageInternalServerError NewUploadAppImageInternalServerError() { return {}; }

}  // namespace clarid::client::application
