// push_and_list: pushes one message to a Clarid server with an application token, then
// lists the newest messages with the user's credentials, through one root client.
//
//   CLARID_USER=admin CLARID_PASSWORD=secret push_and_list https://push.example.org/
//       <app-token> "backup finished"
//
// The credentials come from the environment so that they do not show in the process list.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include <clarid/clarid.hpp>

namespace {

std::string fromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: " << argv[0] << " <server-url> <app-token> <message>\n"
              << "  lists messages as the user CLARID_USER with CLARID_PASSWORD\n";
    return 2;
  }
  auto url = clarid::ParseURLReference(argv[1]);
  if (!url) {
    std::cerr << "invalid url " << argv[1] << ": " << url.error().Error() << "\n";
    return 1;
  }
  // One root client for both calls: they share its transport and its kept-alive connection.
  auto server = clarid::NewClient(*url, clarid::http::MakeHttpClient());

  auto message = std::make_shared<clarid::model::Message>();
  message->Title = "push_and_list";
  message->Message = argv[3];
  message->Priority = 5;
  auto push = clarid::client::message::NewCreateMessageParams();
  push.WithBody(message);
  auto created = server->Message->CreateMessage(&push, clarid::auth::TokenAuth(argv[2]));
  if (!created) {
    // Every error is a value whose text is meant for the user, the server's answer included.
    std::cerr << created.error().Error() << "\n";
    return 1;
  }
  std::cout << "pushed message " << created->Payload->ID << "\n";

  auto list = clarid::client::message::NewGetMessagesParams();
  list.WithLimit(10);
  auto user = clarid::auth::BasicAuth(fromEnvironment("CLARID_USER"),
                                      fromEnvironment("CLARID_PASSWORD"));
  auto listed = server->Message->GetMessages(&list, user);
  if (!listed) {
    std::cerr << listed.error().Error() << "\n";
    return 1;
  }
  const auto& page = *listed->Payload;
  std::cout << "newest " << page.Paging.Size << " messages:\n";
  if (page.Messages) {
    for (const auto& each : *page.Messages) {
      if (!each) continue;
      std::cout << "  " << each->ID << " [" << each->Title << "] " << each->Message << "\n";
    }
  }
  return 0;
}
