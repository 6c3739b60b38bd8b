/// @file
/// The service client of messages: create, list, delete, stream.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <clarid/export.hpp>
#include <clarid/restclient/client/message/create_message_parameters.hpp>
#include <clarid/restclient/client/message/create_message_responses.hpp>
#include <clarid/restclient/client/message/delete_app_messages_parameters.hpp>
#include <clarid/restclient/client/message/delete_app_messages_responses.hpp>
#include <clarid/restclient/client/message/delete_message_parameters.hpp>
#include <clarid/restclient/client/message/delete_message_responses.hpp>
#include <clarid/restclient/client/message/delete_messages_parameters.hpp>
#include <clarid/restclient/client/message/delete_messages_responses.hpp>
#include <clarid/restclient/client/message/get_app_messages_parameters.hpp>
#include <clarid/restclient/client/message/get_app_messages_responses.hpp>
#include <clarid/restclient/client/message/get_messages_parameters.hpp>
#include <clarid/restclient/client/message/get_messages_responses.hpp>
#include <clarid/restclient/client/message/stream_messages_parameters.hpp>
#include <clarid/restclient/client/message/stream_messages_responses.hpp>
#include <clarid/restclient/client/message/subscribe_messages_parameters.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::message {

/// What a subscription calls, on the subscribing thread, one call at a time.
struct MessageSubscriber {
  /// The upgrade succeeded: every message created from now on arrives.
  std::function<void()> on_open;
  /// Each text frame: its record, or the error why it is not one (the subscription goes on).
  std::function<void(Result<std::shared_ptr<model::Message>>)> on_message;
  /// When set, called in place of on_message with the frame's text too: the record as
  /// the server sent it, every member kept, on one line (model::OneLineJSON).
  std::function<void(Result<std::shared_ptr<model::Message>>, std::string text)>
      on_message_as_sent = {};
};

/// A page of a listing together with each of its messages as the server sent it: the
/// JSON object of each element of "messages", every member kept, one line each
/// (model::ArrayElementsAsSent), in the page's order ("null" for a null element). A page
/// that a redirect to another origin answered, without the credentials, is an error.
template <class Page>
struct MessagesAsSent {
  Page page;
  std::vector<std::string> records;
};

/// The calls on messages, one method per operation (the family is described at
/// ServiceClient). Made by the root client; safe for many threads at once.
class CLARID_EXPORT Client : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;

  /// Pushes the message in Body with an application's token; the answer is the message
  /// as stored, with its ID and date.
  Result<CreateMessageOK> CreateMessage(
      const CreateMessageParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  /// A page of messages, with Limit and Since (when set) in the query; the answer's Paging
  /// tells where the next page starts.
  Result<GetMessagesOK> GetMessages(
      const GetMessagesParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  /// Deletes all messages.
  Result<DeleteMessagesOK> DeleteMessages(
      const DeleteMessagesParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  /// Deletes the message ID.
  Result<DeleteMessageOK> DeleteMessage(
      const DeleteMessageParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  /// A page of the messages of the application ID, paged as GetMessages pages.
  Result<GetAppMessagesOK> GetAppMessages(
      const GetAppMessagesParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  /// GetMessages, with each message of the page as the server sent it.
  Result<MessagesAsSent<GetMessagesOK>> GetMessagesAsSent(
      const GetMessagesParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  /// GetAppMessages, with each message of the page as the server sent it.
  Result<MessagesAsSent<GetAppMessagesOK>> GetAppMessagesAsSent(
      const GetAppMessagesParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  /// Deletes every message of the application ID.
  Result<DeleteAppMessagesOK> DeleteAppMessages(
      const DeleteAppMessagesParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;
  /// One plain GET of /stream that reads a single Message from a 200 answer and returns;
  /// SubscribeMessages is the live stream.
  Result<StreamMessagesOK> StreamMessages(
      const StreamMessagesParams* params = nullptr,
      std::shared_ptr<const auth::AuthInfoWriter> auth_info = nullptr) const;

  /// The live stream of new messages over a WebSocket on GET /stream, on the root client's
  /// address and connection rules. Blocks until the context is cancelled (success, after
  /// the close handshake), the connection ends or is found dead (an error saying which; a
  /// server that keeps the connection a second after its close was answered has ended
  /// it), or the upgrade is refused: StreamMessagesBadRequest, StreamMessagesUnauthorized,
  /// StreamMessagesForbidden, StreamMessagesInternalServerError (also when a proxy's page
  /// stands for the record: NotARecord), or the unexpected-status error for any other
  /// status. A switch that names an extension or subprotocol the request did not offer
  /// fails (ErrorKind::kProtocolError). Safe beside other calls on the same client.
  Status SubscribeMessages(const SubscribeMessagesParams* params,
                           std::shared_ptr<const auth::AuthInfoWriter> auth_info,
                           const MessageSubscriber& subscriber) const;
};

/// A service client over the transport and format registry (the root client makes one).
CLARID_EXPORT std::shared_ptr<Client> New(std::shared_ptr<transport::Transport> transport,
                                          std::shared_ptr<const Formats> formats);

}  // namespace clarid::client::message
