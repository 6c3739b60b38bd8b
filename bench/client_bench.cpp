// The cost of one call inside the library, without the network: the request a
// CreateMessage builds, its head as it goes on the wire, and the answer read back
// into a record, through an HTTP client that answers from memory.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <clarid/model/message.hpp>
#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/clarid/factory.hpp>
#include <clarid/restclient/clarid/url.hpp>
#include <clarid/restclient/client/message/create_message_parameters.hpp>
#include <clarid/restclient/http/http_client.hpp>
#include "restclient/http/internal/request_head.hpp"

namespace clarid::http {
using namespace http_internal;
}

namespace clarid {
namespace {

constexpr std::string_view kStoredMessage =
    R"({"id":1234,"appid":5,"message":"Backup of /home finished in 42 s","title":"Backup",)"
    R"("priority":5,"date":"2018-01-02T03:04:05.123+01:00"})";

class CannedResponse final : public http::Response {
 public:
  int StatusCode() const override { return 200; }
  std::string StatusText() const override { return "200 OK"; }
  const std::vector<http::Header>& Headers() const override { return headers_; }
  ByteSource& Body() override { return body_; }

 private:
  std::vector<http::Header> headers_{{"Content-Type", "application/json"},
                                     {"Content-Length", std::to_string(kStoredMessage.size())}};
  StringSource body_{std::string(kStoredMessage)};
};

// Answers every request with the stored message; keeps the last request's head so
// the compiler cannot drop its making.
class CannedClient final : public http::HttpClient {
 public:
  Result<std::unique_ptr<http::Response>> Do(http::Request request) override {
    last_target_size_ = request.url.target.size() + request.headers.size();
    return std::make_unique<CannedResponse>();
  }
  std::size_t last_target_size_ = 0;
};

std::shared_ptr<model::Message> SampleMessage() {
  auto message = std::make_shared<model::Message>();
  message->Message = "Backup of /home finished in 42 s";
  message->Title = "Backup";
  message->Priority = 5;
  return message;
}

void CreateMessageInMemory(benchmark::State& state) {
  auto canned = std::make_shared<CannedClient>();
  auto root = NewClient(ParseURLReference("http://127.0.0.1:8080/").value(), canned);
  root->Transport->SetDebug(false);
  auto params = client::message::NewCreateMessageParams().WithBody(SampleMessage());
  auto auth = auth::TokenAuth("AbCdEfGhIjKlMnO");
  for (auto _ : state) {
    auto created = root->Message->CreateMessage(&params, auth);
    if (!created) state.SkipWithError(created.error().Error().c_str());
    benchmark::DoNotOptimize(created);
  }
}
BENCHMARK(CreateMessageInMemory);

void RequestHeadOfCreateMessage(benchmark::State& state) {
  http::Request request;
  request.method = "POST";
  request.url = {"http", "127.0.0.1:8080", "/message"};
  request.body = http::Body::Text(R"({"id":0,"appid":0,"message":"done","priority":0})"
                                  "\n");
  request.headers = {{"Accept", "application/json"},
                     {"Content-Length", std::to_string(request.body->Size())},
                     {"Content-Type", "application/json"},
                     {"X-Clarid-Key", "AbCdEfGhIjKlMnO"}};
  for (auto _ : state) {
    benchmark::DoNotOptimize(http::CheckHeaders(request.headers));
    benchmark::DoNotOptimize(http::RequestHead(request, http::HeadForm{}));
  }
}
BENCHMARK(RequestHeadOfCreateMessage);

void ParseServerAddress(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ParseURLReference("https://push.example/clarid/"));
}
BENCHMARK(ParseServerAddress);

}  // namespace
}  // namespace clarid
