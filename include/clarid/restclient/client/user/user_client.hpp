/// @file
/// The service client of users and the current user.
#pragma once

#include <memory>

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>
#include <clarid/restclient/client/user/create_user_parameters.hpp>
#include <clarid/restclient/client/user/create_user_responses.hpp>
#include <clarid/restclient/client/user/current_user_parameters.hpp>
#include <clarid/restclient/client/user/current_user_responses.hpp>
#include <clarid/restclient/client/user/delete_user_parameters.hpp>
#include <clarid/restclient/client/user/delete_user_responses.hpp>
#include <clarid/restclient/client/user/get_user_parameters.hpp>
#include <clarid/restclient/client/user/get_user_responses.hpp>
#include <clarid/restclient/client/user/get_users_parameters.hpp>
#include <clarid/restclient/client/user/get_users_responses.hpp>
#include <clarid/restclient/client/user/update_current_user_parameters.hpp>
#include <clarid/restclient/client/user/update_current_user_responses.hpp>
#include <clarid/restclient/client/user/update_user_parameters.hpp>
#include <clarid/restclient/client/user/update_user_responses.hpp>

namespace clarid::client::user {

/// The calls on users, one method per operation (the family is described at
/// ServiceClient). Made by the root client; safe for many threads at once.
class CLARID_EXPORT Client : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;

  /// The list of users.
  Result<GetUsersOK> GetUsers(
      const GetUsersParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  /// Creates the user in Body, password included; the answer is the user as stored.
  Result<CreateUserOK> CreateUser(
      const CreateUserParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  /// The user ID.
  Result<GetUserOK> GetUser(const GetUserParams* params = nullptr,
                            std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  /// Sends Body as the new state of the user ID; the answer is the user as stored.
  Result<UpdateUserOK> UpdateUser(
      const UpdateUserParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  /// Deletes the user ID.
  Result<DeleteUserOK> DeleteUser(
      const DeleteUserParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  /// The user the credentials name.
  Result<CurrentUserOK> CurrentUser(
      const CurrentUserParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  /// Sends Body's password as the new password of the user the credentials name.
  Result<UpdateCurrentUserOK> UpdateCurrentUser(
      const UpdateCurrentUserParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
};

/// A service client over the transport and format registry (the root client makes one).
CLARID_EXPORT std::shared_ptr<Client> New(std::shared_ptr<transport::Transport> transport,
                                          std::shared_ptr<const Formats> formats);

}  // namespace clarid::client::user
