#include "command/message.hpp"

#include <memory>
#include <string>
#include <vector>

#include <clarid/restclient/client/message/message_client.hpp>
#include "command/api/confirm.hpp"
#include "command/api/table.hpp"
#include "command/api/verb.hpp"
#include "command/watch/format.hpp"
#include "utils/exitwith.hpp"

namespace clarid::command {

namespace {

namespace message = client::message;
using Entries = std::vector<cmdline::BoundOption<MessageOptions>>;
using Messages = std::vector<std::shared_ptr<model::Message>>;

// A message decoded, for the table, and as the server sent it, for --json.
struct Listed {
  std::shared_ptr<model::Message> message;
  std::string as_sent;
};

// One page, of every message or of one application's, older than `since` when given.
std::vector<Listed> page(api::Session& session, const MessageOptions& options,
                         std::optional<std::int64_t> since, bool& more) {
  const auto limit = options.limit ? options.limit : std::optional<std::int64_t>(100);
  model::PagedMessages got;
  std::vector<std::string> records;
  if (options.app) {
    auto params = message::NewGetAppMessagesParams();
    params.WithID(*options.app).WithLimit(limit).WithSince(since);
    auto listed =
        session.Check(session.Api().Message->GetAppMessagesAsSent(&params, session.Auth()));
    got = std::move(*listed.page.Payload);
    records = std::move(listed.records);
  } else {
    auto params = message::NewGetMessagesParams();
    params.WithLimit(limit).WithSince(since);
    auto listed = session.Check(session.Api().Message->GetMessagesAsSent(&params, session.Auth()));
    got = std::move(*listed.page.Payload);
    records = std::move(listed.records);
  }
  more = !got.Paging.Next.empty();
  std::vector<Listed> kept;
  const Messages messages = got.Messages.value_or(Messages{});
  for (std::size_t i = 0; i < messages.size() && i < records.size(); ++i) {
    if (messages[i]) kept.push_back({messages[i], std::move(records[i])});
  }
  return kept;
}

// Newest first; with --all, page after page back to the first message. The next page
// starts below the oldest id of this one, so a server whose paging says otherwise cannot
// keep the listing going round.
std::vector<Listed> listed(api::Session& session, const MessageOptions& options) {
  std::vector<Listed> kept;
  std::optional<std::int64_t> since = options.since;
  while (true) {
    bool more = false;
    std::uint64_t oldest = 0;
    for (Listed& one : page(session, options, since, more)) {
      if (oldest == 0 || one.message->ID < oldest) oldest = one.message->ID;
      kept.push_back(std::move(one));
    }
    if (!options.all || !more || oldest <= 1) return kept;
    if (since && static_cast<std::uint64_t>(*since) <= oldest) return kept;
    since = static_cast<std::int64_t>(oldest);
  }
}

// --json prints the records as the server sent them, every member kept, as watch does.
void messageList(Io& io, const MessageOptions& options) {
  const std::string what = api::What("message list", options.words);
  api::ExpectWords(io, what, options.words, 0, "");
  api::Session session(io, options, what);
  const std::vector<Listed> messages = listed(session, options);
  if (options.json) {
    std::string document = "[";
    for (const Listed& one : messages) {
      if (document.size() > 1) document += ',';
      document += one.as_sent;
    }
    io.out << document << "]\n";
    io.out.flush();
    return;
  }
  api::Table table({"ID", "APP", "DATE", "PRIORITY", "TITLE", "MESSAGE"});
  for (const Listed& listed_one : messages) {
    const model::Message& one = *listed_one.message;
    table.Add({std::to_string(one.ID), std::to_string(one.ApplicationID),
               watch::LocalTime(one.Date), std::to_string(one.Priority), one.Title, one.Message});
  }
  session.Print(table);
}

// One message by its id, every message of an application, or every message; the last
// two are asked first.
void messageDelete(Io& io, const MessageOptions& options) {
  std::string what = api::What("message delete", options.words);
  if (options.app) what += " --app " + std::to_string(*options.app);
  if (options.all) what += " --all";
  const int ways = (options.words.empty() ? 0 : 1) + (options.app ? 1 : 0) + (options.all ? 1 : 0);
  if (ways != 1) api::ExitWithLine(io, what, "give one of ID, --app ID and --all");
  if (!options.words.empty()) {
    api::DeleteOne(io, options, "message", [](api::Session& session, std::int64_t id) {
      auto params = message::NewDeleteMessageParams();
      params.WithID(id);
      return session.Api().Message->DeleteMessage(&params, session.Auth());
    });
    return;
  }
  if (options.app) {
    const std::int64_t app = *options.app;
    api::Session session(io, options, what);
    api::ConfirmOrExit(io, what, options.yes,
                       "Delete every message of app " + std::to_string(app) + "?");
    auto params = message::NewDeleteAppMessagesParams();
    params.WithID(app);
    static_cast<void>(
        session.Check(session.Api().Message->DeleteAppMessages(&params, session.Auth())));
    PrintLine(io.out, "deleted the messages of app " + std::to_string(app));
    return;
  }
  api::Session session(io, options, what);
  api::ConfirmOrExit(io, what, options.yes, "Delete every message?");
  static_cast<void>(session.Check(session.Api().Message->DeleteMessages(nullptr, session.Auth())));
  PrintLine(io.out, "deleted every message");
}

cmdline::BoundOption<MessageOptions> appOption(std::string usage) {
  return api::OptionalNumberOption("app", std::move(usage), &MessageOptions::app);
}

std::vector<cmdline::Command> verbs() {
  return {
      api::Verb<messageList>(
          "list", "Lists the messages, newest first", "",
          [] {
            return Entries{
                appOption("Only the messages of this application"),
                api::OptionalNumberOption("limit",
                                          "At most this many messages a page (server: 100)",
                                          &MessageOptions::limit),
                api::OptionalNumberOption("since", "Only the messages older than this id",
                                          &MessageOptions::since),
                cmdline::SwitchOption("all", "", "Every page, back to the first message",
                                      &MessageOptions::all),
                api::JSONOption<MessageOptions>(),
            };
          }),
      api::Verb<messageDelete>(
          "delete", "Deletes a message, an application's or all", "ID",
          [] {
            return Entries{
                appOption("Delete every message of this application"),
                cmdline::SwitchOption("all", "", "Delete every message", &MessageOptions::all),
                cmdline::SwitchOption("yes", "y", "Delete more than one without asking",
                                      &MessageOptions::yes),
            };
          }),
  };
}

}  // namespace

cmdline::Command MessageNoun() {
  return api::Noun("message", "Lists and deletes the stored messages", verbs);
}

}  // namespace clarid::command
