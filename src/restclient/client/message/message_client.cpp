#include "restclient/client/message/message_client.hpp"

namespace clarid::client::message {

std::shared_ptr<Client> New(std::shared_ptr<transport::Transport> transport,
                            std::shared_ptr<const Formats> formats) {
  return std::make_shared<Client>(std::move(transport), std::move(formats));
}

Result<CreateMessageOK> Client::CreateMessage(
    const CreateMessageParams* params, std::shared_ptr<const auth::AuthInfoWriter> authInfo) const {
  return Submit<CreateMessageReader>(kCreateMessage, params, std::move(authInfo));
}

Result<GetMessagesOK> Client::GetMessages(
    const GetMessagesParams* params, std::shared_ptr<const auth::AuthInfoWriter> authInfo) const {
  return Submit<GetMessagesReader>(kGetMessages, params, std::move(authInfo));
}

Result<DeleteMessagesOK> Client::DeleteMessages(
    const DeleteMessagesParams* params,
    std::shared_ptr<const auth::AuthInfoWriter> authInfo) const {
  return Submit<DeleteMessagesReader>(kDeleteMessages, params, std::move(authInfo));
}

Result<DeleteMessageOK> Client::DeleteMessage(
    const DeleteMessageParams* params, std::shared_ptr<const auth::AuthInfoWriter> authInfo) const {
  return Submit<DeleteMessageReader>(kDeleteMessage, params, std::move(authInfo));
}

Result<GetAppMessagesOK> Client::GetAppMessages(
    const GetAppMessagesParams* params,
    std::shared_ptr<const auth::AuthInfoWriter> authInfo) const {
  return Submit<GetAppMessagesReader>(kGetAppMessages, params, std::move(authInfo));
}

Result<DeleteAppMessagesOK> Client::DeleteAppMessages(
    const DeleteAppMessagesParams* params,
    std::shared_ptr<const auth::AuthInfoWriter> authInfo) const {
  return Submit<DeleteAppMessagesReader>(kDeleteAppMessages, params, std::move(authInfo));
}

Result<StreamMessagesOK> Client::StreamMessages(
    const StreamMessagesParams* params,
    std::shared_ptr<const auth::AuthInfoWriter> authInfo) const {
  return Submit<StreamMessagesReader>(kStreamMessages, params, std::move(authInfo));
}

}  // namespace clarid::client::message
