/*
 * Adapts the REST client to the watcher's Feed: the live subscription and the listing both pair
 * each parsed message with its record as sent, in one immutable Received. Session calls Subscribe
 * on one thread while its worker may be in Page, so the two share the client and the token writer,
 * and neither changes a member.
 */
#include "command/watch/server_feed.hpp"

#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/client/message/message_client.hpp>

namespace clarid::command::watch {

namespace {

ReceivedRef received(const std::shared_ptr<model::Message>& message, std::string record) {
  if (!message) return nullptr;
  return std::make_shared<const Received>(Received{*message, std::move(record)});
}

class ServerFeed : public Feed {
 public:
  ServerFeed(std::shared_ptr<client::ClaridREST> root, const std::string& client_token)
      : root_(std::move(root)), auth_(auth::TokenAuth(client_token)) {}

  Status Subscribe(const std::shared_ptr<Context>& context, const Subscriber& subscriber) override {
    auto params = client::message::NewSubscribeMessagesParams();
    params.WithContext(context);
    // The handler holds `subscriber` by reference, so it must not be called once Subscribe has
    // returned.
    const client::message::MessageSubscriber forwarded{
        .on_open = subscriber.on_open,
        .on_message = {},
        .on_message_as_sent =
            [&subscriber](Result<std::shared_ptr<model::Message>> message, std::string text) {
              if (!message) return subscriber.on_message(Fail(message.error()));
              subscriber.on_message(received(*message, std::move(text)));
            },
    };
    return root_->Message->SubscribeMessages(&params, auth_, forwarded);
  }

  Result<std::vector<ReceivedRef>> Page(std::optional<std::uint64_t> below, std::int64_t limit,
                                        const std::shared_ptr<Context>& context) override {
    auto params = client::message::NewGetMessagesParams();
    params.WithLimit(limit).WithContext(context);
    // An exclusive upper bound: ReadPage passes the oldest id it has read, so after id 50 the next
    // page starts at 49 or lower.
    if (below) params.WithSince(static_cast<std::int64_t>(*below));
    auto listed = root_->Message->GetMessagesAsSent(&params, auth_);
    // The error's kind must survive, since ReadPage asks for smaller pages when the answer was too
    // large.
    if (!listed) return Fail(listed.error());
    std::vector<ReceivedRef> page;
    const auto& payload = listed->page.Payload;
    if (!payload || !payload->Messages) return page;
    const auto& messages = *payload->Messages;
    for (std::size_t i = 0; i < messages.size(); ++i) {
      // A null message keeps its place: if one of 20 were dropped, ReadPage would take the 19 left
      // for the last page.
      page.push_back(received(messages[i], i < listed->records.size() ? listed->records[i] : ""));
    }
    return page;
  }

 private:
  std::shared_ptr<client::ClaridREST> root_;
  std::shared_ptr<const auth::AuthInfoWriter> auth_;
};

}  // namespace

std::unique_ptr<Feed> NewServerFeed(std::shared_ptr<client::ClaridREST> root,
                                    const std::string& client_token) {
  return std::make_unique<ServerFeed>(std::move(root), client_token);
}

}  // namespace clarid::command::watch
