#include "command/api/session.hpp"

#include <charconv>

#include <clarid/model/error.hpp>
#include <clarid/model/json_codec.hpp>
#include <clarid/restclient/clarid/factory.hpp>
#include <clarid/restclient/clarid/url.hpp>
#include "command/api/secret.hpp"
#include "command/root_client.hpp"
#include "config/environment.hpp"
#include "config/readwrite.hpp"

namespace clarid::command::api {

namespace {

// The server's words are shown on a terminal: none of their control characters reaches it.
std::string printable(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return text;
}

// The option, else CLARID_URL, else the file.
std::string addressOf(Io& io, const ServerOptions& options, config::LazyConfig& file,
                      std::string_view what) {
  if (!options.url.empty()) return options.url;
  if (auto from_environment = config::FromEnvironment(io, config::kUrlVariable)) {
    return *from_environment;
  }
  const Result<config::Config>& config = file.Get();
  if (config && !config->URL.empty()) return config->URL;
  std::string problem = "no server address: give --url, set CLARID_URL or run 'clarid init'";
  // A refused file is named, as push names it, so the reason is not lost.
  if (!config && config.error().As<config::RefusedConfigError>()) {
    problem += " (" + config.error().Error() + ")";
  }
  ExitWithLine(io, what, problem);
}

}  // namespace

void ExitWithLine(Io& io, std::string_view what, std::string_view problem) {
  io.out.flush();  // what was printed comes first
  io.err << what << ": " << problem << '\n';
  io.err.flush();
  io.exit(1);
  std::abort();  // io.exit never returns; in tests it throws.
}

std::string DescribeFailure(const ErrorValue& error, const std::optional<RecordedAnswer>& answer) {
  if (!answer || (answer->code >= 200 && answer->code < 300)) return error.Error();
  std::string line = answer->status_text;
  model::Error said;
  if (!model::DecodeJSON(answer->body_start, said)) return printable(std::move(line));
  // A status line without its reason phrase takes the server's.
  if (line == std::to_string(answer->code) && !said.Error.empty()) line += " " + said.Error;
  if (!said.ErrorDescription.empty()) line += ": " + said.ErrorDescription;
  return printable(std::move(line));
}

Session::Session(Io& io, const ServerOptions& options, std::string what, Credentials credentials)
    : io_(io), what_(std::move(what)) {
  config::LazyConfig file(io);
  const std::string address = addressOf(io, options, file, what_);
  auto parsed = ParseURLReference(address);
  if (!parsed) ExitWithLine(io, what_, "invalid url " + address);
  recorder_ = std::make_shared<AnswerRecorder>(io.new_http_client());
  root_ = NewRootClient(io, *parsed, recorder_);
  if (credentials == Credentials::kNone) return;

  // Every call here takes either credential. The nearer source wins (an option over the
  // environment, the environment over the file), so that --user is not overruled by a
  // token kept for the watcher; from one source, a client token wins.
  std::string token = options.token;
  std::string user = options.user;
  if (token.empty() && user.empty()) {
    token = config::FromEnvironment(io, kClientTokenVariable).value_or("");
    if (token.empty()) user = config::FromEnvironment(io, kUserVariable).value_or("");
    if (token.empty() && user.empty() && file.Get()) token = file.Get()->ClientToken;
  }
  if (!token.empty()) {
    auth_ = auth::TokenAuth(std::move(token));
    return;
  }
  if (user.empty()) {
    ExitWithLine(io, what_,
                 "no credentials: give a client token (--token, CLARID_CLIENT_TOKEN or one kept "
                 "by 'clarid client create NAME --save') or a user (--user or CLARID_USER, with "
                 "CLARID_PASSWORD)");
  }
  auto password = LoginPassword(io, user);
  if (!password) ExitWithLine(io, what_, password.error().Error());
  auth_ = auth::BasicAuth(user, std::move(*password));
}

void Session::Fail(const ErrorValue& error) {
  ExitWithLine(io_, what_, DescribeFailure(error, recorder_->Last()));
}

std::string What(std::string_view command, const std::vector<std::string>& words) {
  std::string what = "clarid " + std::string(command);
  for (const std::string& word : words) what += " " + word;
  return what;
}

std::int64_t IdOf(Io& io, std::string_view what, const std::vector<std::string>& words,
                  std::size_t at, std::string_view name) {
  const std::string& word = words.at(at);
  std::int64_t id = 0;
  const auto [end, failure] = std::from_chars(word.data(), word.data() + word.size(), id);
  if (failure != std::errc() || end != word.data() + word.size() || id < 1) {
    ExitWithLine(io, what, std::string(name) + " must be a number from 1, not '" + word + "'");
  }
  return id;
}

void ExpectWords(Io& io, std::string_view what, const std::vector<std::string>& words,
                 std::size_t count, std::string_view usage) {
  if (words.size() == count) return;
  ExitWithLine(io, what,
               count == 0 ? std::string("takes no arguments") : "expects " + std::string(usage));
}

}  // namespace clarid::command::api
