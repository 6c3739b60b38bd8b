// The tests' HTTP client: a registry of stubs, each answering the requests of one method
// and target (or of any), in the order registered. It records every request exactly as
// the REST client hands it over, fails a request that no stub answers, and Verify() tells
// which stubs went unused and which requests were not answered. When it goes, a stub that
// answered nothing fails the running test, unless the test called AllowUnusedStubs().
// WebSocket upgrades go to the one handler given with OnUpgrade(), recorded the same way.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <clarid/restclient/http/http_client.hpp>
#include <clarid/restclient/http/websocket.hpp>

#include "support/recorded_request.hpp"

namespace clarid::testsupport {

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
  using UpgradeHandler = std::function<Result<http::WebSocketUpgrade>(const http::Request&)>;
  static constexpr const char* kAny = "*";
  enum class Times { Once, Always };

  FakeHttpClient() = default;
  // One stub that answers every request.
  explicit FakeHttpClient(Handler handler) { Register(kAny, kAny, std::move(handler)); }
  FakeHttpClient(const FakeHttpClient&) = delete;
  FakeHttpClient& operator=(const FakeHttpClient&) = delete;
  ~FakeHttpClient() override {
    if (unused_allowed_) return;
    for (const std::string& stub : UnusedStubs()) ADD_FAILURE() << stub << " at teardown";
  }

  // For a test whose point is that some stubs answer nothing (a call refused before it is
  // sent, say): their going unused does not fail it.
  FakeHttpClient& AllowUnusedStubs() {
    unused_allowed_ = true;
    return *this;
  }

  // Answers requests of `method` to `target` (the path with its query as sent; kAny matches
  // every one). The first stub that matches and is not used up answers.
  FakeHttpClient& Register(std::string method, std::string target, Handler handler,
                           Times times = Times::Always) {
    std::lock_guard lock(mutex_);
    stubs_.push_back({std::move(method), std::move(target), std::move(handler), times});
    return *this;
  }

  Result<std::unique_ptr<http::Response>> Do(http::Request request) override {
    Handler handler;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
      for (Stub& stub : stubs_) {
        if (stub.Matches(request) && !(stub.times == Times::Once && stub.uses > 0)) {
          ++stub.uses;
          handler = stub.handler;
          break;
        }
      }
      if (!handler) {
        unanswered_.push_back(LineOf(request));
        return Fail("no stub for " + LineOf(request));
      }
    }
    return handler(request);
  }

  // Answers every WebSocket upgrade: an opened socket, or the server's refusal.
  FakeHttpClient& OnUpgrade(UpgradeHandler handler) {
    std::lock_guard lock(mutex_);
    upgrade_ = std::move(handler);
    return *this;
  }

  Result<http::WebSocketUpgrade> Upgrade(http::Request request,
                                         std::chrono::nanoseconds /*idle_timeout*/) override {
    UpgradeHandler handler;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
      if (!upgrade_) {
        unanswered_.push_back("upgrade " + LineOf(request));
        return Fail("no stub for upgrade " + LineOf(request));
      }
      ++upgrades_;
      handler = upgrade_;
    }
    return handler(request);
  }

  std::vector<http::Request> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  http::Request Last() const {
    std::lock_guard lock(mutex_);
    return requests_.back();
  }

  // What went wrong, one line each: stubs that answered nothing, requests nobody answered.
  std::vector<std::string> Verify() const {
    std::vector<std::string> problems = UnusedStubs();
    std::lock_guard lock(mutex_);
    for (const std::string& line : unanswered_) problems.push_back("unanswered " + line);
    return problems;
  }

  std::vector<std::string> UnusedStubs() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> unused;
    for (const Stub& stub : stubs_) {
      if (stub.uses == 0) unused.push_back("unused stub " + stub.method + " " + stub.target);
    }
    if (upgrade_ && upgrades_ == 0) unused.push_back("unused stub of upgrades");
    return unused;
  }

 private:
  struct Stub {
    std::string method;
    std::string target;
    Handler handler;
    Times times;
    int uses = 0;
    bool Matches(const http::Request& request) const {
      return (method == kAny || method == request.method) &&
             (target == kAny || target == request.url.target);
    }
  };
  static std::string LineOf(const http::Request& request) {
    return request.method + " " + request.url.target;
  }

  mutable std::mutex mutex_;
  std::vector<Stub> stubs_;
  UpgradeHandler upgrade_;
  int upgrades_ = 0;
  std::vector<http::Request> requests_;
  std::vector<std::string> unanswered_;
  bool unused_allowed_ = false;
};

// The body a request holds in memory, as one text; none when it has none or a stream.
inline std::optional<std::string> BodyText(const http::Request& request) {
  if (!request.body || request.body->stream) return std::nullopt;
  std::string text;
  for (const std::string_view piece : request.body->pieces) text += piece;
  return text;
}

// The stream a request's body is produced by; null when it has none.
inline ByteSource* BodyStream(const http::Request& request) {
  return request.body ? request.body->stream.get() : nullptr;
}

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

// The first value of the header, its name matched without regard to case.
inline std::optional<std::string> HeaderOf(const http::Request& request, std::string_view name) {
  for (const auto& [key, value] : request.headers) {
    if (SameHeaderName(key, name)) return value;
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

}  // namespace clarid::testsupport
