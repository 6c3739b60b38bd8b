#include "support/websocket_session.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace clarid::testsupport {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr std::chrono::seconds kStepLimit(10);

// The accepted connection moves to the session's own loop; one gone already fails the
// upgrade that follows, on a closed socket.
void adopt(tcp::socket& socket, tcp::socket& onto) {
  beast::error_code ec;
  const auto local = socket.local_endpoint(ec);
  const auto fd = ec ? -1 : socket.release(ec);
  if (!ec) onto.assign(local.protocol(), fd, ec);
}

}  // namespace

template <class Next>
WebSocketSession<Next>::WebSocketSession(tcp::socket socket) requires(!kTls)
    : ws_(io_), ping_timer_(io_) {
  adopt(socket, ws_.next_layer());
  Configure();
}

template <class Next>
WebSocketSession<Next>::WebSocketSession(tcp::socket socket, asio::ssl::context& tls) requires(kTls)
    : ws_(io_, tls), ping_timer_(io_) {
  adopt(socket, beast::get_lowest_layer(ws_));
  Configure();
}

template <class Next>
void WebSocketSession<Next>::Configure() {
  ws_.auto_fragment(false);  // one message, one frame
  ws_.control_callback([this](websocket::frame_type kind, beast::string_view payload) {
    if (kind == websocket::frame_type::pong) ending_.pongs.emplace_back(payload);
  });
}

template <class Next>
std::optional<UpgradeRequest> WebSocketSession<Next>::ReadUpgrade() {
  UpgradeRequest request;
  beast::flat_buffer buffer;
  std::optional<beast::error_code> result;
  const auto read = [&] {
    beast::http::async_read(ws_.next_layer(), buffer, request,
                            [&](beast::error_code ec, std::size_t) { result = ec; });
  };
  if constexpr (!kTls) {
    read();
  } else {
    ws_.next_layer().async_handshake(asio::ssl::stream_base::server, [&](beast::error_code ec) {
      if (ec)
        result = ec;
      else
        read();
    });
  }
  RunUntil([&] { return result.has_value(); });
  if (*result) return std::nullopt;
  return request;
}

template <class Next>
bool WebSocketSession<Next>::Accept(const UpgradeRequest& request, const HeaderFields& fields) {
  ws_.set_option(websocket::stream_base::decorator([fields](websocket::response_type& answer) {
    for (const auto& [name, value] : fields) answer.set(name, value);
  }));
  std::optional<beast::error_code> result;
  ws_.async_accept(request, [&](beast::error_code ec) { result = ec; });
  RunUntil([&] { return result.has_value(); });
  if (*result) return false;
  open_ = true;
  StartNext();  // what was posted meanwhile
  return true;
}

template <class Next>
void WebSocketSession<Next>::Run(std::chrono::milliseconds ping_interval) {
  ws_.control_callback();  // a stream that runs for hours keeps no account of pongs
  ping_interval_ = ping_interval;
  ReadNext();
  SchedulePing();
  io_.restart();
  io_.run();  // out of work once the connection ended
}

template <class Next>
PeerEnding WebSocketSession<Next>::ReadToEnd() {
  if (!ended_) ReadNext();
  RunUntil([this] { return ended_; });
  return ending_;
}

template <class Next>
void WebSocketSession<Next>::CloseAndHold(int code) {
  // Written by hand: the stream itself would end the connection once the client answers.
  const char frame[] = {'\x88', '\x02', static_cast<char>(code >> 8),
                        static_cast<char>(code & 0xff)};
  Do(Action{Action::Kind::kCloseAndHold, std::string(frame, sizeof frame)});
}

template <class Next>
void WebSocketSession<Next>::Post(Action action) {
  asio::post(io_, [this, action = std::move(action)]() mutable { Enqueue(std::move(action)); });
}

template <class Next>
void WebSocketSession<Next>::Do(Action action) {
  Enqueue(std::move(action));
  RunUntil([this] { return queue_.empty() || ended_; });
}

template <class Next>
void WebSocketSession<Next>::RunUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kStepLimit;
  io_.restart();
  while (!done() && io_.run_one_until(deadline) > 0) {
  }
  if (done()) return;
  // Out of time: the connection ends, and what was under way on it finishes now, while
  // the state of the step that waited for it still exists.
  End();
  io_.restart();
  io_.run();
}

template <class Next>
void WebSocketSession<Next>::Enqueue(Action action) {
  if (ended_) return;
  queue_.push_back(std::move(action));
  StartNext();
}

// Frames, pings, closes and drops go out one at a time, so they leave in the order they
// were asked for.
template <class Next>
void WebSocketSession<Next>::StartNext() {
  if (!open_ || busy_ || ended_ || queue_.empty()) return;
  busy_ = true;
  Action& next = queue_.front();
  const auto finished = [this](beast::error_code ec, std::size_t = 0) { Finished(ec); };
  switch (next.kind) {
    case Action::Kind::kText:
      ws_.text(true);
      ws_.async_write(asio::buffer(next.text), finished);
      break;
    case Action::Kind::kPing:
      ws_.async_ping(websocket::ping_data(next.text.c_str()), finished);
      break;
    case Action::Kind::kClose: {
      websocket::close_reason why(static_cast<websocket::close_code>(next.code));
      why.reason = next.text.c_str();
      ws_.async_close(why, finished);
      break;
    }
    case Action::Kind::kDrop:
      End();
      Finished({});
      break;
    case Action::Kind::kCloseAndHold:
      asio::async_write(ws_.next_layer(), asio::buffer(next.text),
                        [this](beast::error_code ec, std::size_t) {
                          if (ec) return Finished(ec);
                          HoldUntilEnd();
                        });
      break;
  }
}

template <class Next>
void WebSocketSession<Next>::Finished(beast::error_code ec) {
  queue_.pop_front();
  busy_ = false;
  if (ec) return End();
  StartNext();
}

// What the client sends is read only for the control frames (pong, close), which the
// stream answers by itself; a close frame is answered and ends the connection.
template <class Next>
void WebSocketSession<Next>::ReadNext() {
  ws_.async_read(buffer_, [this](beast::error_code ec, std::size_t) {
    if (ec == websocket::error::closed) ending_.close_code = ws_.reason().code;
    if (ec) return End();
    buffer_.consume(buffer_.size());
    ReadNext();
  });
}

// Below the WebSocket layer, so that nothing the client sends is answered.
template <class Next>
void WebSocketSession<Next>::HoldUntilEnd() {
  ws_.next_layer().async_read_some(asio::buffer(sink_), [this](beast::error_code ec, std::size_t) {
    if (ec) return Finished(ec);
    HoldUntilEnd();
  });
}

template <class Next>
void WebSocketSession<Next>::SchedulePing() {
  ping_timer_.expires_after(ping_interval_);
  ping_timer_.async_wait([this](beast::error_code ec) {
    if (ec || ended_) return;
    Enqueue(Action{Action::Kind::kPing, {}});
    SchedulePing();
  });
}

// Abrupt: the socket closes without a close frame; the loop runs out of work.
template <class Next>
void WebSocketSession<Next>::End() {
  if (ended_) return;
  ended_ = true;
  ping_timer_.cancel();
  beast::error_code ignored;
  beast::get_lowest_layer(ws_).close(ignored);
}

template class WebSocketSession<tcp::socket>;
template class WebSocketSession<asio::ssl::stream<tcp::socket>>;

}  // namespace clarid::testsupport
