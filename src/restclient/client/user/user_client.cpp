/*
 * Runs the user operations over a shared transport. Each method pairs its operation constant with
 * the reader for its answer and passes both to Submit along with the caller's parameters and
 * credentials, so a new operation needs a matching constant, reader and parameter type.
 */
#include <clarid/restclient/client/user/user_client.hpp>

namespace clarid::client::user {

// The client takes over both pointers and shares ownership of what they refer to.
std::shared_ptr<Client> New(std::shared_ptr<transport::Transport> transport,
                            std::shared_ptr<const Formats> formats) {
  return std::make_shared<Client>(std::move(transport), std::move(formats));
}

Result<GetUsersOK> Client::GetUsers(const GetUsersParams* params,
                                    std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<GetUsersReader>(kGetUsers, params, std::move(auth_info));
}

Result<CreateUserOK> Client::CreateUser(
    const CreateUserParams* params, std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<CreateUserReader>(kCreateUser, params, std::move(auth_info));
}

Result<GetUserOK> Client::GetUser(const GetUserParams* params,
                                  std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<GetUserReader>(kGetUser, params, std::move(auth_info));
}

// The ID in the parameters selects the user to change; UpdateCurrentUser sends only a body.
Result<UpdateUserOK> Client::UpdateUser(
    const UpdateUserParams* params, std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<UpdateUserReader>(kUpdateUser, params, std::move(auth_info));
}

Result<DeleteUserOK> Client::DeleteUser(
    const DeleteUserParams* params, std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<DeleteUserReader>(kDeleteUser, params, std::move(auth_info));
}

// No id is sent, so the request itself names no user.
Result<CurrentUserOK> Client::CurrentUser(
    const CurrentUserParams* params, std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<CurrentUserReader>(kCurrentUser, params, std::move(auth_info));
}

Result<UpdateCurrentUserOK> Client::UpdateCurrentUser(
    const UpdateCurrentUserParams* params,
    std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<UpdateCurrentUserReader>(kUpdateCurrentUser, params, std::move(auth_info));
}

}  // namespace clarid::client::user
