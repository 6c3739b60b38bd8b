/// @file
/// The service client of applications, the senders of messages, and their images.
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

/// The calls on applications, one method per operation (the family is described at
/// ServiceClient). Made by the root client; safe for many threads at once.
class CLARID_EXPORT Client : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;

  /// The list of applications.
  Result<GetAppsOK> GetApps(const GetAppsParams* params = nullptr,
                            std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  /// Creates the application in Body; the answer is the application as stored, with its
  /// ID and token.
  Result<CreateAppOK> CreateApp(
      const CreateAppParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  /// Sends Body as the new state of the application ID; the answer is the application
  /// as stored.
  Result<UpdateApplicationOK> UpdateApplication(
      const UpdateApplicationParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  /// Deletes the application ID.
  Result<DeleteAppOK> DeleteApp(
      const DeleteAppParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  /// Sends File as the image of the application ID, a multipart form read as the
  /// connection takes it. The call takes the stream over (UploadAppImageParams says how).
  Result<UploadAppImageOK> UploadAppImage(
      const UploadAppImageParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
};

/// A service client over the transport and format registry (the root client makes one).
CLARID_EXPORT std::shared_ptr<Client> New(std::shared_ptr<transport::Transport> transport,
                                          std::shared_ptr<const Formats> formats);

}  // namespace clarid::client::application
