// The cost of a message's JSON and XML forms and of its printed form, alone and in
// a page of 100 messages as a listing returns it.
#include <benchmark/benchmark.h>

#include <clarid/model/model.hpp>

namespace clarid::model {
namespace {

// Each benchmark builds its input from one sample message before its loop, so the timed part holds
// only the encoding, decoding or printing. The decoders get their text by encoding that same
// sample, which ties the two directions together: a change to the sample changes the input of all
// the benchmarks here. Its text holds <, >, & and a newline, so the encoders also meet characters
// that need escaping.
Message SampleMessage() {
  Message message;
  message.ID = 1234;
  message.ApplicationID = 5;
  message.Message = "Backup of /home finished in 42 s <ok> & all files checked\n";
  message.Title = "Backup";
  message.Priority = 5;
  message.Date = DateTime::FromCivil(2018, 1, 2, 3, 4, 5, 123000000, 3600);
  return message;
}

PagedMessages SamplePage() {
  PagedMessages page;
  page.Paging.Size = 100;
  page.Paging.Limit = 100;
  // Messages has to hold a list before push_back can reach it through the arrow.
  page.Messages.emplace();
  for (int i = 0; i < 100; ++i)
    page.Messages->push_back(std::make_shared<Message>(SampleMessage()));
  return page;
}

void EncodeMessageJSON(benchmark::State& state) {
  const Message message = SampleMessage();
  for (auto _ : state) benchmark::DoNotOptimize(EncodeJSON(message));
}
BENCHMARK(EncodeMessageJSON);

void DecodeMessageJSON(benchmark::State& state) {
  const std::string json = EncodeJSON(SampleMessage()).value();
  for (auto _ : state) {
    // A new record and a new source for each round, so that no round starts from fields already
    // filled or text already read.
    Message message;
    StringSource body(json);
    benchmark::DoNotOptimize(DecodeJSON(body, message));
  }
  // Rounds times text length lets the library print bytes per second beside the time per round.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}
BENCHMARK(DecodeMessageJSON);

void DecodePageJSON(benchmark::State& state) {
  const std::string json = EncodeJSON(SamplePage()).value();
  for (auto _ : state) {
    PagedMessages page;
    StringSource body(json);
    benchmark::DoNotOptimize(DecodeJSON(body, page));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}
BENCHMARK(DecodePageJSON);

void EncodeMessageXML(benchmark::State& state) {
  const Message message = SampleMessage();
  for (auto _ : state) benchmark::DoNotOptimize(EncodeXML(message));
}
BENCHMARK(EncodeMessageXML);

void DecodeMessageXML(benchmark::State& state) {
  const std::string xml = EncodeXML(SampleMessage()).value();
  for (auto _ : state) {
    Message message;
    StringSource body(xml);
    benchmark::DoNotOptimize(DecodeXML(body, message));
  }
}
BENCHMARK(DecodeMessageXML);

void PrintMessage(benchmark::State& state) {
  const auto message = std::make_shared<Message>(SampleMessage());
  for (auto _ : state) benchmark::DoNotOptimize(PrintPayload(message));
}
BENCHMARK(PrintMessage);

}  // namespace
}  // namespace clarid::model
