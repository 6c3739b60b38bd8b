#include "command/push.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <clarid/model/message.hpp>
#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/clarid/factory.hpp>
#include <clarid/restclient/clarid/url.hpp>
#include <clarid/restclient/client/message/create_message_parameters.hpp>
#include <clarid/restclient/http/http_client.hpp>
#include "command/push/retry.hpp"
#include "config/environment.hpp"
#include "config/readwrite.hpp"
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

// The message comes from the words or, when there are none, from piped standard input.
// With words, standard input is left alone: a caller whose input stays open (ssh,
// docker exec -i, a CI step) is not kept waiting, and a while-read loop keeps its lines.
std::string readMessage(Io& io, const PushOptions& options) {
  std::string from_words = joinWords(options.words);
  if (!from_words.empty()) return from_words;
  std::string from_stdin = ReadFrom(io);
  if (from_stdin.empty()) {
    Exit1With(io, "a message must be set, either as argument or via stdin");
  }
  return from_stdin;
}

using config::LazyConfig;

// The option, else the environment, else the file. A file that was refused is named in
// the line about the missing value, so the reason is not lost.
std::string settingOf(Io& io, std::string option_value, std::string_view variable,
                      LazyConfig& lazy_config, std::string config::Config::*field,
                      std::string_view name) {
  if (!option_value.empty()) return option_value;
  if (auto from_environment = config::FromEnvironment(io, variable)) return *from_environment;
  const Result<config::Config>& config = lazy_config.Get();
  if (config) return (*config).*field;
  std::string line = std::string(name) + " is not configured, run 'clarid init'";
  if (config.error().As<config::RefusedConfigError>()) line += " (" + config.error().Error() + ")";
  Exit1With(io, line);
}

// The message is moved, not copied: a piped one may be large. Each attempt has a client
// of its own, so no connection of a failed attempt is used again.
void pushMessage(Io& io, const URL& address, const std::string& token, model::Message message,
                 bool quiet, std::int64_t retries) {
  auto params = client::message::NewCreateMessageParams();
  params.WithBody(std::make_shared<model::Message>(std::move(message)));
  for (std::int64_t attempt = 0;; ++attempt) {
    auto root = NewClient(address, io.new_http_client());
    auto created = root->Message->CreateMessage(&params, auth::TokenAuth(token));
    if (created) break;
    if (attempt >= retries || !mayRetry(created.error())) Exit1With(io, created.error());
    const std::chrono::seconds wait = waitBefore(attempt, created.error());
    if (!quiet) {
      PrintLine(io.out, "retrying in " + std::to_string(wait.count()) + "s:", created.error());
    }
    io.wait(wait);
  }
  if (!quiet) PrintLine(io.out, "message created");
}

}  // namespace

void pushRun(Io& io, const PushOptions& options) {
  LazyConfig config(io);
  std::string text = readMessage(io, options);
  if (options.retry < 0) {
    Exit1With(io, "--retry must be 0 or more, not " + std::to_string(options.retry));
  }
  const std::string token =
      settingOf(io, options.token, config::kTokenVariable, config, &config::Config::Token, "token");
  const std::string address =
      settingOf(io, options.url, config::kUrlVariable, config, &config::Config::URL, "url");

  model::Message message;
  message.Message = std::move(text);
  message.Title = options.title;
  message.Priority = options.priority;

  auto parsed = ParseURLReference(address);
  if (!parsed) Exit1With(io, "invalid url", address);
  pushMessage(io, *parsed, token, std::move(message), options.quiet, options.retry);
}

const cmdline::OptionTable<PushOptions>& PushOptionTable() {
  static const cmdline::OptionTable<PushOptions> table{
      cmdline::IntegerOption("priority", "p", "Set the priority", &PushOptions::priority),
      cmdline::TextOption("title", "t", "Set the title (empty for app name)", &PushOptions::title),
      cmdline::TextOption("token", "", "Override the app token", &PushOptions::token),
      cmdline::TextOption("url", "", "Override the Clarid URL", &PushOptions::url),
      cmdline::SwitchOption("quiet", "q", "Do not output anything (on success)",
                            &PushOptions::quiet),
      cmdline::IntegerOption("retry", "",
                             "Times to retry a failed connection or a 502/503/504 answer",
                             &PushOptions::retry),
  };
  return table;
}

cmdline::Command Push() {
  return cmdline::WithOptions<PushOptions>(
      cmdline::Command{
          .name = "push",
          .aliases = {"p"},
          .usage = "Pushes a message",
          .args_usage = "<message-text>",
          .description = "the message can also provided in stdin f.ex:\n"
                         "   echo my text | clarid push",
          .options = {},
          .action = {},
      },
      PushOptionTable(), pushRun);
}

}  // namespace clarid::command
