#include "command/push.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/readwrite.hpp"
#include "model/message.hpp"
#include "restclient/auth/auth.hpp"
#include "restclient/clarid/factory.hpp"
#include "restclient/clarid/url.hpp"
#include "restclient/client/message/create_message_parameters.hpp"
#include "restclient/http/http_client.hpp"
#include "utils/exitwith.hpp"
#include "utils/readfromstdin.hpp"

namespace clarid::command {

namespace {

std::string joinWords(const std::vector<std::string>& words) {
  std::string joined;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += words[i];
  }
  return joined;
}

// The message comes from the words or from piped standard input, never both. Standard
// input is read to its end even when words were given, so a writer into the pipe is
// never left blocked.
std::string readMessage(Io& io, const cmdline::ParseContext& context) {
  std::string from_words = joinWords(context.Args());
  std::string from_stdin = ReadFrom(io);
  if (from_words.empty() && from_stdin.empty()) {
    Exit1With(io, "a message must be set, either as argument or via stdin");
  }
  if (!from_words.empty() && !from_stdin.empty()) {
    Exit1With(io, "a message is set via stdin and arguments, use only one of them");
  }
  // Moved, not copied: a piped message may be large.
  return std::move(from_words.empty() ? from_stdin : from_words);
}

// The message is moved, not copied: a piped one may be large.
void pushMessage(Io& io, const URL& address, const std::string& token, model::Message message,
                 bool quiet) {
  auto root = NewClient(address, http::NewHttpClient());
  auto params = client::message::NewCreateMessageParams();
  params.WithBody(std::make_shared<model::Message>(std::move(message)));
  auto created = root->Message->CreateMessage(&params, auth::TokenAuth(token));
  if (!created) Exit1With(io, created.error());
  if (!quiet) PrintLine(io.out, "message created");
}

void doPush(Io& io, const cmdline::ParseContext& context) {
  // Only remembered: with both --token and --url given the file does not matter.
  auto config = config::ReadConfig(config::GetLocations(io));
  std::string text = readMessage(io, context);
  std::int64_t priority = context.Int("priority");
  std::string title = context.String("title");
  std::string token = context.String("token");
  bool quiet = context.Bool("quiet");

  if (token.empty()) {
    if (!config) Exit1With(io, "token is not configured, run 'clarid init'");
    token = config->Token;
  }
  std::string address = context.String("url");
  if (address.empty()) {
    if (!config) Exit1With(io, "url is not configured, run 'clarid init'");
    address = config->URL;
  }

  model::Message message;
  message.Message = std::move(text);
  message.Title = std::move(title);
  message.Priority = priority;

  auto parsed = ParseURLReference(address);
  if (!parsed) Exit1With(io, "invalid url", address);
  pushMessage(io, *parsed, token, std::move(message), quiet);
}

}  // namespace

cmdline::Command Push() {
  return cmdline::Command{
      .name = "push",
      .aliases = {"p"},
      .usage = "Pushes a message",
      .args_usage = "<message-text>",
      .description =
          "the message can also provided in stdin f.ex:\n"
          "   echo my text | clarid push",
      .options =
          {
              cmdline::IntegerOption("priority", "p", "Set the priority", 0),
              cmdline::TextOption("title", "t", "Set the title (empty for app name)"),
              cmdline::TextOption("token", "", "Override the app token"),
              cmdline::TextOption("url", "", "Override the Clarid URL"),
              cmdline::SwitchOption("quiet", "q", "Do not output anything (on success)"),
          },
      .action = doPush,
  };
}

}  // namespace clarid::command
