// Receive rate of one subscription: messages per second that SubscribeMessages hands
// to its subscriber, and one line of figures.
//
//   clarid-stream-bench --local [-n MESSAGES]
//       a peer on loopback sends the frames back to back: the subscription's own cost
//       (receive, decode, hand over)
//   clarid-stream-bench --url URL --token CLIENT_TOKEN --app-token APP_TOKEN [-n M] [-t T]
//       T threads push the messages through the server, the one subscriber receives them
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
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
#include <clarid/restclient/client/message/message_client.hpp>
#include <clarid/restclient/http/http_client.hpp>

namespace {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;
using Clock = std::chrono::steady_clock;

// Run subscribes with one client and counts in a Receiver what arrives, either from a LocalPeer in
// this process or from a server that PushAll threads feed. The subscriber's first callback starts
// the clock and the pushers, and its second hands each message to the Receiver. When the expected
// number has come, the Receiver cancels the context the subscription runs under, and Run goes on
// to join the pushers and print. Both sides therefore have to work with the same message count,
// Options::messages.
constexpr std::string_view kUsage =
    "usage: clarid-stream-bench --local [-n MESSAGES]\n"
    "       clarid-stream-bench --url URL --token CLIENT_TOKEN --app-token APP_TOKEN"
    " [-n MESSAGES] [-t THREADS]\n";

struct Options {
  bool local = false;
  std::uint64_t messages = 100000;
  unsigned threads = 4;
  std::string url;
  std::string token;
  std::string app_token;
};

// Zero is refused along with malformed text: with an expected count of 0, Receiver would never
// find its count equal to it after a message.
template <class Number>
bool ParseNumber(std::string_view text, Number& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out > 0;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  std::vector<std::string_view> words(argv + 1, argv + argc);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    const bool has_value = i + 1 < words.size();
    if (word == "--local") {
      options.local = true;
    } else if (word == "-n" && has_value) {
      if (!ParseNumber(words[++i], options.messages)) return std::nullopt;
    } else if (word == "-t" && has_value) {
      if (!ParseNumber(words[++i], options.threads)) return std::nullopt;
    } else if (word == "--url" && has_value) {
      options.url = words[++i];
    } else if (word == "--token" && has_value) {
      options.token = words[++i];
    } else if (word == "--app-token" && has_value) {
      options.app_token = words[++i];
    } else {
      // Also reached by a flag that stands last without its value, and by plain words, since the
      // message text is fixed.
      return std::nullopt;
    }
  }
  // The local run makes its own address, so only the server run needs the address and both tokens.
  if (!options.local &&
      (options.url.empty() || options.token.empty() || options.app_token.empty())) {
    return std::nullopt;
  }
  return options;
}

// Sends `count` Message frames as fast as the connection takes them, then waits for the
// subscriber's close.
class LocalPeer {
 public:
  // Port 0 lets the system choose a free port, which Url reads back from the acceptor. The
  // acceptor is listening before the thread starts, so a client may connect as soon as the
  // constructor returns.
  explicit LocalPeer(std::uint64_t count)
      : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}),
        thread_([this, count] { serve(count); }) {}
  // Waits for serve to return, which takes a client that has connected and then closed or dropped
  // the connection.
  ~LocalPeer() { thread_.join(); }
  std::string Url() const {
    return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port());
  }

 private:
  void serve(std::uint64_t count) {
    boost::system::error_code ec;
    websocket::stream<asio::ip::tcp::socket> ws(io_);
    acceptor_.accept(ws.next_layer(), ec);
    if (!ec) ws.accept(ec);
    // Keeps each message in one WebSocket frame.
    ws.auto_fragment(false);
    // Ids start at 1 because Receiver begins with last_id 0 and counts an id that is not larger as
    // out of order. A failed accept or write sets ec and ends this loop and the reading below.
    for (std::uint64_t id = 1; !ec && id <= count; ++id) {
      const std::string frame = R"({"id":)" + std::to_string(id) +
                                R"(,"appid":1,"message":"Backup of /srv done in 42 s",)"
                                R"("title":"Backup","priority":5,"date":"2026-12-21T10:15:02Z"})";
      ws.write(asio::buffer(frame), ec);
    }
    // Reading on is what lets the stream take in the subscriber's close and answer it; the error
    // that read then reports ends the loop.
    boost::beast::flat_buffer buffer;
    while (!ec) ws.read(buffer, ec);
  }

  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  // Must stay the last member: members are built in order of declaration, and the thread uses io_
  // and acceptor_ from its first step.
  std::thread thread_;
};

// Counts what arrives, checks that ids only grow, and stops the subscription once all came.
struct Receiver {
  // Plain fields without a lock, so calls of Take must not overlap, and Run reads the counts only
  // after SubscribeMessages has returned.
  std::uint64_t expected = 0;
  std::uint64_t received = 0;
  std::uint64_t out_of_order = 0;
  std::uint64_t last_id = 0;
  std::shared_ptr<clarid::Context> context = clarid::Context::Background();

  void Take(clarid::Result<std::shared_ptr<clarid::model::Message>> message) {
    if (!message) return;
    // Ids 1, 2, 2, 5, 4 count two out of order, the second 2 and the 4. The gap between 2 and 5 is
    // not counted, since ids need only grow.
    if ((*message)->ID <= last_id) ++out_of_order;
    last_id = (*message)->ID;
    if (++received == expected) context->Cancel();
  }
};

void PushAll(const clarid::client::ClaridREST& root, const Options& options,
             std::atomic<std::uint64_t>& next) {
  auto auth = clarid::auth::TokenAuth(options.app_token);
  auto body = std::make_shared<clarid::model::Message>();
  body->Message = "Backup of /srv done in 42 s";
  body->Title = "Backup";
  const auto params = clarid::client::message::NewCreateMessageParams().WithBody(body);
  while (next.fetch_add(1, std::memory_order_relaxed) < options.messages) {
    if (auto created = root.Message->CreateMessage(&params, auth); !created) {
      std::fprintf(stderr, "clarid-stream-bench: %s\n", created.error().Error().c_str());
      // A lost push would leave the Receiver short of its expected count with the subscription
      // still waiting, so the whole process ends here, without running destructors.
      std::_Exit(1);
    }
  }
}

int Run(const Options& options) {
  // Declared before root, so it is destroyed after it: the client is released before the peer's
  // destructor waits for its thread.
  std::optional<LocalPeer> peer;
  if (options.local) peer.emplace(options.messages);
  const std::string url = peer ? peer->Url() : options.url;
  const auto parsed = clarid::ParseURLReference(url);
  if (!parsed) {
    std::fprintf(stderr, "clarid-stream-bench: invalid url %s\n", url.c_str());
    return 2;
  }
  auto root = clarid::NewClient(*parsed, clarid::http::MakeHttpClient());
  Receiver receiver;
  receiver.expected = options.messages;
  std::atomic<std::uint64_t> next{0};
  std::vector<std::thread> pushers;
  Clock::time_point started;
  clarid::client::message::MessageSubscriber subscriber{
      [&] {
        started = Clock::now();
        if (options.local) return;
        for (unsigned i = 0; i < options.threads; ++i) {
          pushers.emplace_back([&] { PushAll(*root, options, next); });
        }
      },
      [&](auto message) { receiver.Take(std::move(message)); }};
  // The Receiver's own context, so that its Cancel reaches this subscription.
  const auto params =
      clarid::client::message::NewSubscribeMessagesParams().WithContext(receiver.context);
  auto status =
      root->Message->SubscribeMessages(&params, clarid::auth::TokenAuth(options.token), subscriber);
  // Taken before the joins, so pushers still waiting for their last answers do not lengthen the
  // time.
  const std::chrono::duration<double> wall = Clock::now() - started;
  // Needed on the error path too: destroying a thread that was not joined ends the program.
  for (auto& pusher : pushers) pusher.join();
  if (!status) {
    std::fprintf(stderr, "clarid-stream-bench: %s\n", status.error().Error().c_str());
    return 1;
  }
  const auto n = static_cast<double>(receiver.received);
  std::printf(
      "stream %s messages %llu out-of-order %llu wall %.3f s msg/s %.0f\n",
      options.local ? "local" : "server", static_cast<unsigned long long>(receiver.received),
      static_cast<unsigned long long>(receiver.out_of_order), wall.count(), n / wall.count());
  return receiver.out_of_order == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = ParseOptions(argc, argv);
  if (!options) {
    std::fputs(kUsage.data(), stderr);
    return 2;
  }
  return Run(*options);
}
