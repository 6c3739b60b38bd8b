/*
 * Offers the application calls of the REST interface as typed methods. Each one passes Submit its
 * operation constant, the parameters and the credentials, and names as template argument the
 * reader that belongs to its result type. A new call needs all of these to match.
 */
#include <clarid/restclient/client/application/application_client.hpp>

namespace clarid::client::application {

std::shared_ptr<Client> New(std::shared_ptr<transport::Transport> transport,
                            std::shared_ptr<const Formats> formats) {
  return std::make_shared<Client>(std::move(transport), std::move(formats));
}

// params is a plain pointer that this method does not own, while auth_info is shared and handed
// on.
Result<GetAppsOK> Client::GetApps(const GetAppsParams* params,
                                  std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<GetAppsReader>(kGetApps, params, std::move(auth_info));
}

Result<CreateAppOK> Client::CreateApp(const CreateAppParams* params,
                                      std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<CreateAppReader>(kCreateApp, params, std::move(auth_info));
}

// UpdateApplicationParams carries both the id for the path and the new body.
Result<UpdateApplicationOK> Client::UpdateApplication(
    const UpdateApplicationParams* params,
    std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<UpdateApplicationReader>(kUpdateApplication, params, std::move(auth_info));
}

Result<DeleteAppOK> Client::DeleteApp(const DeleteAppParams* params,
                                      std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<DeleteAppReader>(kDeleteApp, params, std::move(auth_info));
}

// UploadAppImageParams sends the image as a file parameter, not as a body.
Result<UploadAppImageOK> Client::UploadAppImage(
    const UploadAppImageParams* params,
    std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<UploadAppImageReader>(kUploadAppImage, params, std::move(auth_info));
}

}  // namespace clarid::client::application
