/// @file
/// The service client of clients, the receivers of messages.
#pragma once

#include <memory>

#include <clarid/export.hpp>
#include <clarid/restclient/client/client/create_client_parameters.hpp>
#include <clarid/restclient/client/client/create_client_responses.hpp>
#include <clarid/restclient/client/client/delete_client_parameters.hpp>
#include <clarid/restclient/client/client/delete_client_responses.hpp>
#include <clarid/restclient/client/client/get_clients_parameters.hpp>
#include <clarid/restclient/client/client/get_clients_responses.hpp>
#include <clarid/restclient/client/client/update_client_parameters.hpp>
#include <clarid/restclient/client/client/update_client_responses.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::client {

/// The calls on clients, one method per operation (the family is described at
/// ServiceClient). Made by the root client; safe for many threads at once.
class CLARID_EXPORT Client : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;

  /// The list of clients.
  Result<GetClientsOK> GetClients(
      const GetClientsParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  /// Creates the client in Body; the answer is the client as stored, with its ID and token.
  Result<CreateClientOK> CreateClient(
      const CreateClientParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  /// Sends Body as the new state of the client ID (its name); the answer is the client as
  /// stored.
  Result<UpdateClientOK> UpdateClient(
      const UpdateClientParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  /// Deletes the client ID.
  Result<DeleteClientOK> DeleteClient(
      const DeleteClientParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
};

/// A service client over the transport and format registry (the root client makes one).
CLARID_EXPORT std::shared_ptr<Client> New(std::shared_ptr<transport::Transport> transport,
                                          std::shared_ptr<const Formats> formats);

}  // namespace clarid::client::client
