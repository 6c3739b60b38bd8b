/*
 * Passes requests to the inner client and keeps a record of the latest answer. Do forgets the old
 * record, sends the request and wraps the response; the wrapper then copies body bytes as the
 * caller reads them, so the record's body grows only with that reading. The recorder and the
 * response share the record, so either may go first.
 */
#include "command/api/answer_recorder.hpp"

#include <algorithm>

namespace clarid::command::api {

namespace {

// The answer as it came, its body copied into the record up to the bound while read.
class RecordedResponse final : public http::Response, private ByteSource {
 public:
  RecordedResponse(std::unique_ptr<http::Response> inner, std::shared_ptr<RecordedAnswer> record)
      : inner_(std::move(inner)), record_(std::move(record)) {}

  int StatusCode() const override { return inner_->StatusCode(); }
  std::string StatusText() const override { return inner_->StatusText(); }
  const std::vector<http::Header>& Headers() const override { return inner_->Headers(); }
  // The response is its own body source, which routes the caller's reads through Read below.
  ByteSource& Body() override { return *this; }

 private:
  Result<std::size_t> Read(std::span<char> buffer) override {
    auto read = inner_->Body().Read(buffer);
    if (read) {
      std::string& kept = record_->body_start;
      // The kept text never exceeds the bound, so this cannot wrap. With 4000 bytes kept, a read
      // of 500 adds 96; later reads add nothing but still reach the caller in full.
      const std::size_t room = AnswerRecorder::kKeptBodyBytes - kept.size();
      kept.append(buffer.data(), std::min(room, *read));
    }
    return read;
  }

  std::unique_ptr<http::Response> inner_;
  std::shared_ptr<RecordedAnswer> record_;
};

}  // namespace

Result<std::unique_ptr<http::Response>> AnswerRecorder::Do(http::Request request) {
  {
    std::lock_guard lock(mutex_);
    last_.reset();  // an exchange that fails has no answer, whatever came before
  }
  // Sent without holding the lock, so Last does not wait for the network.
  auto response = inner_->Do(std::move(request));
  if (!response) return response;
  auto record = std::make_shared<RecordedAnswer>();
  record->code = (*response)->StatusCode();
  record->status_text = (*response)->StatusText();
  {
    std::lock_guard lock(mutex_);
    last_ = record;
  }
  return std::unique_ptr<http::Response>(
      std::make_unique<RecordedResponse>(std::move(*response), std::move(record)));
}

std::optional<RecordedAnswer> AnswerRecorder::Last() const {
  std::lock_guard lock(mutex_);
  if (!last_) return std::nullopt;
  return *last_;
}

}  // namespace clarid::command::api
