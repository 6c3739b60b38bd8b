// What every command on the server's API shares: where the server is, which credential
// a call carries, and the one line on standard error when something fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <clarid/model/json_codec.hpp>
#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/client/clarid_rest_client.hpp>
#include "cmdline/bound_options.hpp"
#include "command/api/answer_recorder.hpp"
#include "command/api/table.hpp"
#include "config/environment.hpp"
#include "utils/io.hpp"

namespace clarid::command::api {

using config::kClientTokenVariable;

inline constexpr std::string_view kUserVariable = "CLARID_USER";
inline constexpr std::string_view kPasswordVariable = "CLARID_PASSWORD";

// The options every command on the API takes; a noun's options struct derives from it.
struct ServerOptions {
  std::string url = {};
  std::string token = {};  // a client token
  std::string user = {};
  std::vector<std::string> words = {};
};

// --url, --token and --user, bound to the members of ServerOptions in `Options`.
template <class Options>
std::vector<cmdline::BoundOption<Options>> ServerOptionEntries() {
  return {
      cmdline::TextOption<Options>("url", "", "Override the Clarid URL (or CLARID_URL)",
                                   &Options::url),
      cmdline::TextOption<Options>("token", "", "A client token (or CLARID_CLIENT_TOKEN)",
                                   &Options::token),
      cmdline::TextOption<Options>(
          "user", "", "A user name (or CLARID_USER); the password from CLARID_PASSWORD or asked",
          &Options::user),
  };
}

// The line "WHAT: PROBLEM" on standard error, then status 1. `what` names the command
// as the user gave it ("clarid app delete 9").
[[noreturn]] void ExitWithLine(Io& io, std::string_view what, std::string_view problem);

// The server's status and words for a failed call: "404 Not Found: app with id 9 doesn't
// exist" when an answer came (its body need not be JSON), else the error's own text.
std::string DescribeFailure(const ErrorValue& error, const std::optional<RecordedAnswer>& answer);

enum class Credentials { kNeeded, kNone };

// One command's way to the server: the root client over an AnswerRecorder, and the
// credential its calls carry.
class Session {
 public:
  // Ends the command with its line when the address or a needed credential is missing
  // or the address does not parse.
  Session(Io& io, const ServerOptions& options, std::string what,
          Credentials credentials = Credentials::kNeeded);

  client::ClaridREST& Api() { return *root_; }
  const std::shared_ptr<const auth::AuthInfoWriter>& Auth() const { return auth_; }

  // The value of a call, or the command ends with the line that tells why not.
  template <class T>
  T Check(Result<T> result) {
    if (!result) Fail(result.error());
    return std::move(*result);
  }
  [[noreturn]] void Fail(const ErrorValue& error);

  // The table on standard output, cut to the terminal's width when it shows on one.
  void Print(const Table& table) {
    table.Print(io_.out, io_.output_width ? io_.output_width() : std::nullopt);
  }

  // The value's JSON form as one document on standard output; an absent list is [].
  template <model::Codable T>
  void PrintJSON(const T& value) {
    Result<std::string> json;
    if constexpr (model::RecordList<T>) {
      json = model::EncodeJSON(value ? value : T(std::in_place));
    } else {
      json = model::EncodeJSON(value);
    }
    if (!json) Fail(json.error());
    io_.out << *json << '\n';
    io_.out.flush();
  }

 private:
  Io& io_;
  std::string what_;
  std::shared_ptr<AnswerRecorder> recorder_;
  std::shared_ptr<client::ClaridREST> root_;
  std::shared_ptr<const auth::AuthInfoWriter> auth_;
};

// "clarid", the command and its positional words: what a line says failed.
std::string What(std::string_view command, const std::vector<std::string>& words);

// The word as an id, or the command ends: "ID must be a whole number, not 'x'".
std::int64_t IdOf(Io& io, std::string_view what, const std::vector<std::string>& words,
                  std::size_t at, std::string_view name = "ID");

// Ends the command unless exactly `count` words were given; `usage` names them ("ID FILE").
void ExpectWords(Io& io, std::string_view what, const std::vector<std::string>& words,
                 std::size_t count, std::string_view usage);

}  // namespace clarid::command::api
