/*
 * Sends the calls that list, create, update and delete clients. Each method only picks what Submit
 * needs: the constant that describes the operation, the parameters, the credentials, and the
 * reader type that turns the answer into a result. The object is made with a shared transport and
 * shared formats, and failures come back in the Result.
 */
#include <clarid/restclient/client/client/client_client.hpp>

namespace clarid::client::client {

std::shared_ptr<Client> New(std::shared_ptr<transport::Transport> transport,
                            std::shared_ptr<const Formats> formats) {
  return std::make_shared<Client>(std::move(transport), std::move(formats));
}

Result<GetClientsOK> Client::GetClients(
    const GetClientsParams* params, std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<GetClientsReader>(kGetClients, params, std::move(auth_info));
}

Result<CreateClientOK> Client::CreateClient(
    const CreateClientParams* params, std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<CreateClientReader>(kCreateClient, params, std::move(auth_info));
}

Result<UpdateClientOK> Client::UpdateClient(
    const UpdateClientParams* params, std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<UpdateClientReader>(kUpdateClient, params, std::move(auth_info));
}

Result<DeleteClientOK> Client::DeleteClient(
    const DeleteClientParams* params, std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<DeleteClientReader>(kDeleteClient, params, std::move(auth_info));
}

}  // namespace clarid::client::client
