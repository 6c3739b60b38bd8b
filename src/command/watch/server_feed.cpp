/*
 * Serves the session loop's Feed interface through the REST client. Each call builds fresh
 * parameters, attaches the caller's context and sends the one token writer made in the
 * constructor. Subscribe passes the session's callbacks on, and Page turns the client's answer
 * into a plain list of messages.
 */
#include "command/watch/server_feed.hpp"

#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/client/message/message_client.hpp>

namespace clarid::command::watch {

namespace {

class ServerFeed : public Feed {
 public:
  ServerFeed(std::shared_ptr<client::ClaridREST> root, const std::string& client_token)
      : root_(std::move(root)), auth_(auth::TokenAuth(client_token)) {}

  Status Subscribe(const std::shared_ptr<Context>& context, const Subscriber& subscriber) override {
    auto params = client::message::NewSubscribeMessagesParams();
    params.WithContext(context);
    const client::message::MessageSubscriber forwarded{
        .on_open = subscriber.on_open,
        .on_message = subscriber.on_message,
    };
    return root_->Message->SubscribeMessages(&params, auth_, forwarded);
  }

  Result<std::vector<std::shared_ptr<model::Message>>> Page(
      std::optional<std::uint64_t> below, std::int64_t limit,
      const std::shared_ptr<Context>& context) override {
    auto params = client::message::NewGetMessagesParams();
    params.WithLimit(limit).WithContext(context);
    // Left unset without a bound, so the listing starts at the newest message, as the baseline and
    // the first page of a catch-up need.
    if (below) params.WithSince(static_cast<std::int64_t>(*below));
    auto page = root_->Message->GetMessages(&params, auth_);
    if (!page) return Fail(page.error());
    // An answer without a list counts as an empty page: a catch-up stops there, and a baseline
    // becomes id 0.
    if (!page->Payload || !page->Payload->Messages) {
      return std::vector<std::shared_ptr<model::Message>>{};
    }
    return *page->Payload->Messages;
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
