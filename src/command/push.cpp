#include "command/push.hpp"

#include <fcntl.h>
#include <chrono>

#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <clarid/model/json_codec.hpp>
#include <clarid/model/message.hpp>
#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/clarid/factory.hpp>
#include <clarid/restclient/clarid/url.hpp>
#include <clarid/restclient/client/message/create_message_parameters.hpp>
#include <clarid/restclient/http/http_client.hpp>
#include "cmdline/values.hpp"
#include "command/push/retry.hpp"
#include "command/root_client.hpp"
#include "config/environment.hpp"
#include "config/readwrite.hpp"
#include "core/internal/fd_source.hpp"
#include "core/internal/system_error.hpp"
#include "utils/exitwith.hpp"
#include "utils/readfromstdin.hpp"

namespace clarid::command {

namespace {

// The message comes from the words or, when there are none, from piped standard input.
// With words, standard input is left alone: a caller whose input stays open (ssh,
// docker exec -i, a CI step) is not kept waiting, and a while-read loop keeps its lines.
std::string readMessage(Io& io, const PushOptions& options) {
  std::string from_words = cmdline::JoinWords(options.words, " ");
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

// The whole file; its failure reads "open PATH: no such file or directory".
Result<std::string> readFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(core_internal::SystemErrorText("open", path, errno));
  core_internal::FdSource file(path, fd, core_internal::FdSource::Ownership::kCloses);
  std::string text;
  std::array<char, 4096> buffer;
  for (;;) {
    auto count = file.Read(buffer);
    if (!count) return Fail(count.error());
    if (*count == 0) return text;
    text.append(buffer.data(), *count);
  }
}

// The extras of --extras or --extras-file, checked to be one JSON object; none when
// neither is given.
model::JSONObject readExtras(Io& io, const PushOptions& options) {
  if (!options.extras.empty() && !options.extras_file.empty()) {
    Exit1With(io, "use only one of --extras and --extras-file");
  }
  std::string text = options.extras;
  std::string source = "--extras:";
  if (!options.extras_file.empty()) {
    source = "--extras-file " + options.extras_file + ":";
    auto read = readFile(options.extras_file);
    if (!read) Exit1With(io, "--extras-file:", read.error());
    text = std::move(*read);
  } else if (text.empty()) {
    return {};
  }
  auto parsed = model::JSONObject::Parse(text);
  if (!parsed) Exit1With(io, source, parsed.error());
  return std::move(*parsed);
}

// The message is moved, not copied: a piped one may be large. Each attempt has a client
// of its own, so no connection of a failed attempt is used again. With --json, standard
// output holds the created message alone, so the notes about retries go to standard error.
void pushMessage(Io& io, const URL& address, const std::string& token, model::Message message,
                 const PushOptions& options) {
  auto params = client::message::NewCreateMessageParams();
  params.WithBody(std::make_shared<model::Message>(std::move(message)));
  for (std::int64_t attempt = 0;; ++attempt) {
    auto root = NewRootClient(io, address, io.new_http_client());
    auto created = root->Message->CreateMessage(&params, auth::TokenAuth(token));
    if (created) {
      if (options.quiet) return;
      if (!options.json) return PrintLine(io.out, "message created");
      const model::Message none;
      auto json = model::EncodeJSON(created->Payload ? *created->Payload : none);
      if (!json) Exit1With(io, json.error());
      return PrintLine(io.out, *json);
    }
    const ErrorValue& error = created.error();
    if (attempt >= options.retry || !mayRetry(error)) {
      if (options.retry > 0 && mayHaveArrived(error)) {
        Exit1With(io, error, "(the message may have arrived, so it was not sent again)");
      }
      Exit1With(io, error);
    }
    const std::chrono::seconds wait = waitBefore(attempt, error);
    if (!options.quiet) {
      PrintLine(options.json ? io.err : io.out,
                "retrying in " + std::to_string(wait.count()) + "s:", error);
    }
    io.wait(wait);
  }
}

}  // namespace

void pushRun(Io& io, const PushOptions& options) {
  LazyConfig config(io);
  std::string text = readMessage(io, options);
  if (options.retry < 0) {
    Exit1With(io, "--retry must be 0 or more, not " + std::to_string(options.retry));
  }
  model::JSONObject extras = readExtras(io, options);
  const std::string token =
      settingOf(io, options.token, config::kTokenVariable, config, &config::Config::Token, "token");
  const std::string address =
      settingOf(io, options.url, config::kUrlVariable, config, &config::Config::URL, "url");

  model::Message message;
  message.Message = std::move(text);
  message.Title = options.title;
  message.Priority = options.priority;
  message.Extras = std::move(extras);

  auto parsed = ParseURLReference(address);
  if (!parsed) Exit1With(io, "invalid url", address);
  pushMessage(io, *parsed, token, std::move(message), options);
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
                             "Times to retry a failed connection or a 408/429/502/503/504 answer",
                             &PushOptions::retry),
      cmdline::TextOption("extras", "", "Send this JSON object as the message's extras",
                          &PushOptions::extras),
      cmdline::TextOption("extras-file", "", "Send the JSON object in this file as the extras",
                          &PushOptions::extras_file),
      cmdline::SwitchOption("json", "", "Print the created message as JSON, with its id",
                            &PushOptions::json),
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
