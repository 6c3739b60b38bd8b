// The service client of messages: create, list, delete, stream.
#pragma once

#include <memory>

#include "restclient/client/message/create_message_parameters.hpp"
#include "restclient/client/message/create_message_responses.hpp"
#include "restclient/client/message/delete_app_messages_parameters.hpp"
#include "restclient/client/message/delete_app_messages_responses.hpp"
#include "restclient/client/message/delete_message_parameters.hpp"
#include "restclient/client/message/delete_message_responses.hpp"
#include "restclient/client/message/delete_messages_parameters.hpp"
#include "restclient/client/message/delete_messages_responses.hpp"
#include "restclient/client/message/get_app_messages_parameters.hpp"
#include "restclient/client/message/get_app_messages_responses.hpp"
#include "restclient/client/message/get_messages_parameters.hpp"
#include "restclient/client/message/get_messages_responses.hpp"
#include "restclient/client/message/stream_messages_parameters.hpp"
#include "restclient/client/message/stream_messages_responses.hpp"
#include "restclient/client/operation.hpp"

namespace clarid::client::message {

// Offers one const method per message operation. Each takes optional parameters and an optional
// writer of credentials, and returns either the success record or an error value, so refusals
// arrive as errors and not as results.
class Client : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;

  // The message to create travels in the Body of the parameters.
  Result<CreateMessageOK> CreateMessage(
      const CreateMessageParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> authInfo = nullptr) const;
  // Limit and Since in the parameters narrow the listing through the query string.
  Result<GetMessagesOK> GetMessages(
      const GetMessagesParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> authInfo = nullptr) const;
  // Takes no id: this is the bulk form, unlike DeleteMessage below.
  Result<DeleteMessagesOK> DeleteMessages(
      const DeleteMessagesParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> authInfo = nullptr) const;
  // The ID in the parameters names the message, so a call should supply them despite the null
  // default.
  Result<DeleteMessageOK> DeleteMessage(
      const DeleteMessageParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> authInfo = nullptr) const;
  // Here ID names an application, and Limit and Since apply as in GetMessages.
  Result<GetAppMessagesOK> GetAppMessages(
      const GetAppMessagesParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> authInfo = nullptr) const;
  // ID again names the application whose messages go, not a message.
  Result<DeleteAppMessagesOK> DeleteAppMessages(
      const DeleteAppMessagesParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> authInfo = nullptr) const;
  Result<StreamMessagesOK> StreamMessages(
      const StreamMessagesParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> authInfo = nullptr) const;
};

// The returned client shares ownership of the transport and the formats.
std::shared_ptr<Client> New(std::shared_ptr<transport::Transport> transport,
                            std::shared_ptr<const Formats> formats);

}  // namespace clarid::client::message
