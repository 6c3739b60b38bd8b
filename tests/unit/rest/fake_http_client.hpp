// A test transport made of one function: it records every request exactly as the
// REST client hands it over and answers with whatever the test's function returns.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <clarid/restclient/http/http_client.hpp>

namespace clarid::testing {

// A body that counts how often it was pulled, so a test can tell that it was never read.
class CountingSource : public ByteSource {
 public:
  explicit CountingSource(std::string bytes) : bytes_(std::move(bytes)) {}
  Result<std::size_t> Read(std::span<char> buffer) override {
    ++reads;
    return bytes_.Read(buffer);
  }
  int reads = 0;

 private:
  StringSource bytes_;
};

class FakeResponse : public http::Response {
 public:
  FakeResponse(int code, std::string status_text, std::vector<http::Header> headers,
               std::string body)
      : code_(code),
        status_text_(std::move(status_text)),
        headers_(std::move(headers)),
        body_(std::make_shared<CountingSource>(std::move(body))) {}
  int StatusCode() const override { return code_; }
  std::string StatusText() const override { return status_text_; }
  const std::vector<http::Header>& Headers() const override { return headers_; }
  ByteSource& Body() override { return *body_; }
  // Outlives the response, so a test can look at it after the call.
  std::shared_ptr<CountingSource> BodySource() const { return body_; }

 private:
  int code_;
  std::string status_text_;
  std::vector<http::Header> headers_;
  std::shared_ptr<CountingSource> body_;
};

class FakeHttpClient : public http::HttpClient {
 public:
  using Handler = std::function<Result<std::unique_ptr<http::Response>>(const http::Request&)>;

  explicit FakeHttpClient(Handler handler) : handler_(std::move(handler)) {}

  Result<std::unique_ptr<http::Response>> Do(http::Request request) override {
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    return handler_(request);
  }

  std::vector<http::Request> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  http::Request Last() const {
    std::lock_guard lock(mutex_);
    return requests_.back();
  }

 private:
  Handler handler_;
  mutable std::mutex mutex_;
  std::vector<http::Request> requests_;
};

// A canned answer: the status, a body and its "Content-Type" (none when nullopt). The
// body source of the last answer made is kept in `last_body` when given.
inline FakeHttpClient::Handler Answer(int code, std::string body,
                                      std::optional<std::string> content_type = "application/json",
                                      std::shared_ptr<CountingSource>* last_body = nullptr) {
  return [=](const http::Request&) -> Result<std::unique_ptr<http::Response>> {
    std::vector<http::Header> headers;
    if (content_type) headers.emplace_back("Content-Type", *content_type);
    auto response =
        std::make_unique<FakeResponse>(code, std::to_string(code) + " Status", headers, body);
    if (last_body) *last_body = response->BodySource();
    return std::unique_ptr<http::Response>(std::move(response));
  };
}

inline std::optional<std::string> HeaderOf(const http::Request& request, std::string_view name) {
  for (const auto& [key, value] : request.headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

inline std::vector<std::string> HeaderNames(const http::Request& request) {
  std::vector<std::string> names;
  for (const auto& header : request.headers) names.push_back(header.first);
  return names;
}

// Memory addresses differ from run to run; texts are compared with them blanked.
inline std::string WithoutAddresses(const std::string& text) {
  static const std::regex address("0x[0-9a-f]+");
  return std::regex_replace(text, address, "0xADDR");
}

}  // namespace clarid::testing
