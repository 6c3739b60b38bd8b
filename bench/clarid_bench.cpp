// Load driver of the library: pushes N messages from T threads through one root
// client, or uploads one application image, and prints one line of figures.
//
//   clarid-bench -n 20000 -t 4 [--poll] --url http://127.0.0.1:PORT --token TOKEN text
//   clarid-bench --upload FILE --app-id 1 --url http://127.0.0.1:PORT --token TOKEN
#include <sys/resource.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <clarid/model/message.hpp>
#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/clarid/factory.hpp>
#include <clarid/restclient/clarid/url.hpp>
#include <clarid/restclient/client/application/upload_app_image_parameters.hpp>
#include <clarid/restclient/client/message/create_message_parameters.hpp>
#include <clarid/restclient/http/http_client.hpp>
#include <clarid/restclient/transport/file_source.hpp>

namespace {

constexpr std::string_view kUsage =
    "usage: clarid-bench [-n REQUESTS] [-t THREADS] [--poll] --url URL --token TOKEN TEXT...\n"
    "       clarid-bench --upload FILE --app-id ID --url URL --token TOKEN\n";

struct Options {
  std::uint64_t requests = 20000;
  unsigned threads = 1;
  std::string url;
  std::string token;
  std::string text;
  std::string upload;
  std::int64_t app_id = 1;
  bool poll = false;  // HttpClientOptions::poll_receives
};

// The whole text has to be the number: "12x" stops at the x, and an empty text or a value too
// large for Number sets ec. With "12x", out already holds 12 when false comes back, so callers
// must drop it, as ParseOptions does by returning nullopt.
template <class Number>
bool ParseNumber(std::string_view text, Number& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  std::vector<std::string_view> words(argv + 1, argv + argc);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    const bool has_value = i + 1 < words.size();
    const auto value = [&] { return words[++i]; };
    if (word == "-n" && has_value) {
      if (!ParseNumber(value(), options.requests) || options.requests == 0) return std::nullopt;
    } else if (word == "-t" && has_value) {
      if (!ParseNumber(value(), options.threads) || options.threads == 0) return std::nullopt;
    } else if (word == "--poll") {
      options.poll = true;
    } else if (word == "--url" && has_value) {
      options.url = value();
    } else if (word == "--token" && has_value) {
      options.token = value();
    } else if (word == "--upload" && has_value) {
      options.upload = value();
    } else if (word == "--app-id" && has_value) {
      if (!ParseNumber(value(), options.app_id)) return std::nullopt;
    } else if (!word.empty() && word.front() == '-') {
      return std::nullopt;
    } else {
      if (!options.text.empty()) options.text += ' ';
      options.text += word;
    }
  }
  if (options.url.empty() || options.token.empty()) return std::nullopt;
  if (options.upload.empty() && options.text.empty()) return std::nullopt;
  return options;
}

// RUSAGE_SELF covers the threads of the whole process, so the difference of two calls includes the
// pushing threads. 2 s and 500000 us give 2.5.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A high-water mark since the process started, so unlike CpuSeconds it cannot be used as a
// difference. Linux gives ru_maxrss in KiB.
long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

struct Outcome {
  std::atomic<std::uint64_t> failed{0};
  std::atomic<bool> reported{false};
};

// Each thread takes the next request number until all are taken, so a slow thread
// does not hold the others back at the end.
void PushAll(const clarid::client::ClaridREST& root, const Options& options,
             std::atomic<std::uint64_t>& next, Outcome& outcome) {
  // Built once per thread and reused for each request, which keeps this set-up out of the loop.
  auto auth = clarid::auth::TokenAuth(options.token);
  auto message = std::make_shared<clarid::model::Message>();
  message->Message = options.text;
  auto params = clarid::client::message::NewCreateMessageParams();
  params.WithBody(message);
  // Relaxed order is enough because the counter only hands out numbers and guards no other data.
  // With 20000 requests and 4 threads, 0 to 19999 are pushed, then each thread draws one number
  // too many and the counter ends at 20004.
  while (next.fetch_add(1, std::memory_order_relaxed) < options.requests) {
    auto created = root.Message->CreateMessage(&params, auth);
    if (created) continue;
    outcome.failed.fetch_add(1, std::memory_order_relaxed);
    // exchange returns the old value, so a single thread sees false and prints; later failures are
    // only counted.
    if (!outcome.reported.exchange(true)) {
      std::fprintf(stderr, "clarid-bench: %s\n", created.error().Error().c_str());
    }
  }
}

int RunPushes(const Options& options, const clarid::URL& url) {
  auto opened = std::make_shared<std::atomic<std::uint64_t>>(0);
  clarid::http::HttpClientOptions http_options;
  http_options.connections_opened = opened;
  http_options.poll_receives = options.poll;
  auto root = clarid::NewClient(url, clarid::http::MakeHttpClient(http_options));

  std::atomic<std::uint64_t> next{0};
  Outcome outcome;
  const double cpu_before = CpuSeconds();
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < options.threads; ++i) {
    threads.emplace_back([&] { PushAll(*root, options, next, outcome); });
  }
  for (auto& thread : threads) thread.join();
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - started;
  const double cpu = CpuSeconds() - cpu_before;

  const auto n = static_cast<double>(options.requests);
  std::printf(
      "requests %llu threads %u failed %llu wall %.3f s req/s %.0f connections %llu "
      "cpu/request %.1f us\n",
      static_cast<unsigned long long>(options.requests), options.threads,
      static_cast<unsigned long long>(outcome.failed.load()), wall.count(), n / wall.count(),
      static_cast<unsigned long long>(opened->load()), cpu / n * 1e6);
  return outcome.failed.load() == 0 ? 0 : 1;
}

int RunUpload(const Options& options, const clarid::URL& url) {
  auto root = clarid::NewClient(url, clarid::http::MakeHttpClient());
  auto file = clarid::transport::OpenFile(options.upload);
  if (!file) {
    std::fprintf(stderr, "clarid-bench: %s\n", file.error().Error().c_str());
    return 1;
  }
  auto params = clarid::client::application::NewUploadAppImageParams();
  params.WithID(options.app_id).WithFile(*file);
  const auto started = std::chrono::steady_clock::now();
  auto uploaded =
      root->Application->UploadAppImage(&params, clarid::auth::TokenAuth(options.token));
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - started;
  if (!uploaded) {
    std::fprintf(stderr, "clarid-bench: %s\n", uploaded.error().Error().c_str());
    return 1;
  }
  std::printf("upload wall %.3f s peak-rss %ld KiB\n", wall.count(), PeakRssKiB());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = ParseOptions(argc, argv);
  if (!options) {
    std::fputs(kUsage.data(), stderr);
    return 2;
  }
  const auto url = clarid::ParseURLReference(options->url);
  if (!url) {
    std::fprintf(stderr, "clarid-bench: invalid url %s\n", options->url.c_str());
    return 2;
  }
  return options->upload.empty() ? RunPushes(*options, *url) : RunUpload(*options, *url);
}
