// The service client of applications, the senders of messages, and their images.
#pragma once

#include <memory>

#include <clarid/export.hpp>
#include <clarid/restclient/client/application/create_app_parameters.hpp>
#include <clarid/restclient/client/application/create_app_responses.hpp>
#include <clarid/restclient/client/application/delete_app_parameters.hpp>
#include <clarid/restclient/client/application/delete_app_responses.hpp>
#include <clarid/restclient/client/application/get_apps_parameters.hpp>
#include <clarid/restclient/client/application/get_apps_responses.hpp>
#include <clarid/restclient/client/application/update_application_parameters.hpp>
#include <clarid/restclient/client/application/update_application_responses.hpp>
#include <clarid/restclient/client/application/upload_app_image_parameters.hpp>
#include <clarid/restclient/client/application/upload_app_image_responses.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::application {

class CLARID_EXPORT Client : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;

  Result<GetAppsOK> GetApps(const GetAppsParams* params = nullptr,
                            std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  Result<CreateAppOK> CreateApp(
      const CreateAppParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  Result<UpdateApplicationOK> UpdateApplication(
      const UpdateApplicationParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  Result<DeleteAppOK> DeleteApp(
      const DeleteAppParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  Result<UploadAppImageOK> UploadAppImage(
      const UploadAppImageParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
};

CLARID_EXPORT std::shared_ptr<Client> New(std::shared_ptr<transport::Transport> transport,
                                          std::shared_ptr<const Formats> formats);

}  // namespace clarid::client::application
