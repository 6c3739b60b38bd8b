// The service client of users and the current user.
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

class CLARID_EXPORT Client : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;

  Result<GetUsersOK> GetUsers(
      const GetUsersParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  Result<CreateUserOK> CreateUser(
      const CreateUserParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  Result<GetUserOK> GetUser(const GetUserParams* params = nullptr,
                            std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  Result<UpdateUserOK> UpdateUser(
      const UpdateUserParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  Result<DeleteUserOK> DeleteUser(
      const DeleteUserParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  Result<CurrentUserOK> CurrentUser(
      const CurrentUserParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  Result<UpdateCurrentUserOK> UpdateCurrentUser(
      const UpdateCurrentUserParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
};

CLARID_EXPORT std::shared_ptr<Client> New(std::shared_ptr<transport::Transport> transport,
                                          std::shared_ptr<const Formats> formats);

}  // namespace clarid::client::user
