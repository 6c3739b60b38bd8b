/*
 * Fills an image upload request with the timeout, the file and the id.
 */
#include <clarid/restclient/client/application/upload_app_image_parameters.hpp>

namespace clarid::client::application {

UploadAppImageParams NewUploadAppImageParams() { return {}; }

Status UploadAppImageParams::WriteToRequest(transport::RequestBuilder& request,
                                            const Formats&) const {
  writeTimeout(request);
  // A file that cannot be set ends the writing here, before the id is written.
  if (auto set = request.SetFileParam("file", {File}); !set) return set;
  writePath(request, "id", ID);
  return {};
}

}  // namespace clarid::client::application
