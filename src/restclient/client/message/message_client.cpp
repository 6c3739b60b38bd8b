/*
 * Sends the message calls and follows the live message stream. Plain calls go through Submit with
 * the reader for their answer; the AsSent calls wrap that reader, so that the same bytes give both
 * the decoded page and the records as they were sent. SubscribeMessages opens a WebSocket instead
 * and turns its frames into callbacks, made from within the call, until the socket ends.
 */
#include <clarid/restclient/client/message/message_client.hpp>

#include <optional>

#include <clarid/model/json_codec.hpp>

namespace clarid::client::message {

namespace {

// The inner reader decodes the page from the same bytes that the records are cut from:
// the answer is read whole (within the HTTP client's answer limit) first.
template <class Inner>
class AsSentReader {
 public:
  using OK = MessagesAsSent<typename Inner::OK>;

  explicit AsSentReader(std::shared_ptr<const Formats> formats) : inner_(std::move(formats)) {}

  Result<OK> ReadResponse(transport::ClientResponse& response,
                          const transport::Consumer& consumer) const {
    // Other statuses go to the inner reader with their body unread; should it accept one, the list
    // of records stays empty.
    if (response.Code() != Inner::OK::kCode) {
      auto read = inner_.ReadResponse(response, consumer);
      if (!read) return Fail(read.error());
      return OK{std::move(*read), {}};
    }
    // Another origin answered without the credentials: its page, empty or not, is not the
    // listing that was asked for, and taking it as one would hide the messages.
    if (response.CredentialsLeftBehind()) {
      return Fail("the listing was redirected to another host, where the credentials are not sent");
    }
    std::string body;
    char buffer[16 * 1024];
    for (;;) {
      auto n = response.Body().Read(buffer);
      if (!n) return Fail(n.error());
      // A read of 0 bytes is the end of the body.
      if (*n == 0) break;
      body.append(buffer, *n);
    }
    // Cut before body is moved into text below. A failure here is held back until the inner reader
    // has run, so that the reader's own error comes first.
    auto records = model::ArrayElementsAsSent(body, "messages");
    StringSource text(std::move(body));
    // The new response reads from text, so text must live until the inner reader is done.
    auto whole = response.WithBody(text);
    auto read = inner_.ReadResponse(whole, consumer);
    if (!read) return Fail(read.error());
    // What decodes as a page but is cut no other way has no record to show as sent.
    if (!records) return Fail(records.error());
    return OK{std::move(*read), std::move(*records)};
  }

 private:
  Inner inner_;
};

}  // namespace

std::shared_ptr<Client> New(std::shared_ptr<transport::Transport> transport,
                            std::shared_ptr<const Formats> formats) {
  return std::make_shared<Client>(std::move(transport), std::move(formats));
}

Result<CreateMessageOK> Client::CreateMessage(
    const CreateMessageParams* params,
    std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<CreateMessageReader>(kCreateMessage, params, std::move(auth_info));
}

Result<GetMessagesOK> Client::GetMessages(
    const GetMessagesParams* params, std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<GetMessagesReader>(kGetMessages, params, std::move(auth_info));
}

Result<DeleteMessagesOK> Client::DeleteMessages(
    const DeleteMessagesParams* params,
    std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<DeleteMessagesReader>(kDeleteMessages, params, std::move(auth_info));
}

Result<DeleteMessageOK> Client::DeleteMessage(
    const DeleteMessageParams* params,
    std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<DeleteMessageReader>(kDeleteMessage, params, std::move(auth_info));
}

Result<GetAppMessagesOK> Client::GetAppMessages(
    const GetAppMessagesParams* params,
    std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<GetAppMessagesReader>(kGetAppMessages, params, std::move(auth_info));
}

// Sends the same request as GetMessages; only the reader differs.
Result<MessagesAsSent<GetMessagesOK>> Client::GetMessagesAsSent(
    const GetMessagesParams* params, std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<AsSentReader<GetMessagesReader>>(kGetMessages, params, std::move(auth_info));
}

Result<MessagesAsSent<GetAppMessagesOK>> Client::GetAppMessagesAsSent(
    const GetAppMessagesParams* params,
    std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<AsSentReader<GetAppMessagesReader>>(kGetAppMessages, params, std::move(auth_info));
}

Result<DeleteAppMessagesOK> Client::DeleteAppMessages(
    const DeleteAppMessagesParams* params,
    std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<DeleteAppMessagesReader>(kDeleteAppMessages, params, std::move(auth_info));
}

Result<StreamMessagesOK> Client::StreamMessages(
    const StreamMessagesParams* params,
    std::shared_ptr<const auth::AuthInfoWriter> auth_info) const {
  return Submit<StreamMessagesReader>(kStreamMessages, params, std::move(auth_info));
}

// Blocks while the stream is open. A failed opening or a read error is returned as a failure, and
// an ordinary end as success. A frame that does not decode is handed to the callback as an error
// and does not end the loop.
Status Client::SubscribeMessages(const SubscribeMessagesParams* params,
                                 std::shared_ptr<const auth::AuthInfoWriter> auth_info,
                                 const MessageSubscriber& subscriber) const {
  std::optional<SubscribeMessagesParams> defaults;
  // Null params means default ones, built inside defaults so that the reference stays valid for
  // the whole call.
  const SubscribeMessagesParams& used = params ? *params : defaults.emplace();
  transport::ClientOperation operation = Describe(kStreamMessages, used, std::move(auth_info));
  // Only a refusal is read: a 200 opens no stream, so it is as unexpected as a 302.
  operation.Reader = [this](transport::ClientResponse& response,
                            const transport::Consumer& consumer) -> Status {
    if (response.Code() == StreamMessagesOK::kCode) {
      return Fail(MakeTypedError<UnexpectedStatusError>("unknown error", response.Snapshot(),
                                                        response.Code()));
    }
    auto read = StreamMessagesReader(formats).ReadResponse(response, consumer);
    if (!read) return Fail(read.error());
    return {};
  };
  // Holding a copy keeps the transport alive during the loop, even if a callback lets go of the
  // client.
  const std::shared_ptr<transport::Transport> through = transport;
  auto socket = through->OpenWebSocket(operation, used.IdleTimeout());
  if (!socket) return Fail(socket.error());
  // Called only once the socket is open, and before the first frame is read.
  if (subscriber.on_open) subscriber.on_open();
  for (;;) {
    auto frame = (*socket)->Read();
    if (!frame) return Fail(frame.error());
    // An empty optional is the stream's ordinary end, unlike the error above.
    if (!*frame) return {};
    // A new message for each frame, so a subscriber may keep the pointer it is given.
    auto message = std::make_shared<model::Message>();
    // With this callback set, on_message is not called.
    if (subscriber.on_message_as_sent) {
      // The frame is not moved from here, because OneLineJSON needs its text again below.
      StringSource text(**frame);
      auto decoded = model::DecodeJSON(text, *message);
      subscriber.on_message_as_sent(
          decoded ? Result<std::shared_ptr<model::Message>>(std::move(message))
                  : Fail(decoded.error()),
          model::OneLineJSON(**frame));
      continue;
    }
    StringSource text(std::move(**frame));
    auto decoded = model::DecodeJSON(text, *message);
    // Without a callback the frames are still read, so that the end of the stream is noticed.
    if (!subscriber.on_message) continue;
    if (decoded) {
      subscriber.on_message(std::move(message));
    } else {
      subscriber.on_message(Fail(decoded.error()));
    }
  }
}

}  // namespace clarid::client::message
