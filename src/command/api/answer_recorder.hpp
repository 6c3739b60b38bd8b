// The HTTP client of the API commands, around the one their world gives: it keeps the
// status line of the last answer and the start of its body as the reader took it, so a
// failure is told with the status and the server's own words whatever the body was (an
// error record, a status the operation does not list, an HTML page from a proxy).
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <clarid/restclient/http/http_client.hpp>

namespace clarid::command::api {

struct RecordedAnswer {
  int code = 0;
  std::string status_text;  // "404 Not Found"
  std::string body_start;   // at most kKeptBodyBytes, as the reader pulled them
};

class AnswerRecorder final : public http::HttpClient {
 public:
  static constexpr std::size_t kKeptBodyBytes = 4096;

  explicit AnswerRecorder(std::shared_ptr<http::HttpClient> inner) : inner_(std::move(inner)) {}

  Result<std::unique_ptr<http::Response>> Do(http::Request request) override;

  // The answer of the last exchange; nullopt when it failed before one arrived.
  std::optional<RecordedAnswer> Last() const;

 private:
  std::shared_ptr<http::HttpClient> inner_;
  mutable std::mutex mutex_;
  std::shared_ptr<RecordedAnswer> last_;  // shared with the body that fills it
};

}  // namespace clarid::command::api
