// What a push sends and prints, as the in-process and the end-to-end tests of push expect
// it, and the filler of the placeholders ({url}, {token}, ...) their tables are written with.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace clarid::testsupport {

// The JSON body of a message with only its text, title and priority set, as push sends it
// (`message_json` already escaped as JSON writes it).
inline std::string SentMessageBody(const std::string& message_json, const std::string& title = "",
                                   int priority = 0) {
  return R"({"id":0,"appid":0,"message":")" + message_json + R"(","title":")" + title +
         R"(","priority":)" + std::to_string(priority) + R"(,"date":"0001-01-01T00:00:00Z"})" +
         "\n";
}

// The line push prints when the server refuses its token, without its line feed.
inline const std::string kUnauthorizedPushLine =
    "[POST /message][401] createMessageUnauthorized  &{Error:Unauthorized ErrorCode:401 "
    "ErrorDescription:you need to provide a valid access token or user credentials to access "
    "this api}";

// Replaces each placeholder of a text (such as {url}, {token} or {closed}) by its value,
// in the order given.
struct Placeholders {
  std::vector<std::pair<std::string, std::string>> values;
  std::string operator()(std::string text) const {
    for (const auto& [name, value] : values) {
      for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
        text.replace(at, name.size(), value);
        at += value.size();
      }
    }
    return text;
  }
};

}  // namespace clarid::testsupport
