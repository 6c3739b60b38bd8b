#include "stream.hpp"

#include <algorithm>
#include <deque>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace clarid::testserver {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// One stream, served by an event loop of its own on its connection's thread; other threads
// only post to that loop. Frames, pings and the drop go out through one queue, one at a
// time, so they leave in the order they were asked for.
class StreamConnection : public std::enable_shared_from_this<StreamConnection> {
 public:
  StreamConnection(tcp::socket socket, std::chrono::milliseconds ping_interval)
      : ws_(io_), ping_timer_(io_), ping_interval_(ping_interval) {
    beast::error_code ec;
    const auto local = socket.local_endpoint(ec);
    const auto fd = ec ? -1 : socket.release(ec);
    if (!ec) ws_.next_layer().assign(local.protocol(), fd, ec);
    // A connection gone already fails the upgrade that follows, on a closed socket.
    ws_.auto_fragment(false);  // one message, one frame
  }

  bool Accept(const beast::http::request<beast::http::string_body>& request) {
    beast::error_code ec;
    ws_.accept(request, ec);
    return !ec;
  }

  void Run() {
    readNext();
    schedulePing();
    io_.run();
  }

  void Send(const std::string& text) { post(Outgoing{Outgoing::Kind::Text, text}); }
  void Drop() { post(Outgoing{Outgoing::Kind::Drop, {}}); }

 private:
  struct Outgoing {
    enum class Kind { Text, Ping, Drop };
    Kind kind;
    std::string text;
  };

  void post(Outgoing item) {
    asio::post(io_, [weak = weak_from_this(), item = std::move(item)]() mutable {
      if (auto self = weak.lock()) self->enqueue(std::move(item));
    });
  }

  void enqueue(Outgoing item) {
    if (ended_) return;
    queue_.push_back(std::move(item));
    if (!writing_) writeNext();
  }

  void writeNext() {
    if (queue_.empty() || ended_) {
      writing_ = false;
      return;
    }
    writing_ = true;
    auto done = [self = shared_from_this()](beast::error_code ec, std::size_t = 0) {
      self->queue_.pop_front();
      if (ec) return self->end();
      self->writeNext();
    };
    Outgoing& next = queue_.front();
    switch (next.kind) {
      case Outgoing::Kind::Text:
        ws_.text(true);
        ws_.async_write(asio::buffer(next.text), done);
        break;
      case Outgoing::Kind::Ping:
        ws_.async_ping({}, [done](beast::error_code ec) { done(ec); });
        break;
      case Outgoing::Kind::Drop:
        end();
        break;
    }
  }

  // What the subscriber sends is read only for the control frames (pong, close) that
  // the stream answers by itself.
  void readNext() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->end();
      self->buffer_.consume(self->buffer_.size());
      self->readNext();
    });
  }

  void schedulePing() {
    ping_timer_.expires_after(ping_interval_);
    ping_timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (ec || self->ended_) return;
      self->enqueue(Outgoing{Outgoing::Kind::Ping, {}});
      self->schedulePing();
    });
  }

  // Abrupt: the socket closes without a close frame; the loop runs out of work.
  void end() {
    if (ended_) return;
    ended_ = true;
    ping_timer_.cancel();
    beast::error_code ignored;
    ws_.next_layer().close(ignored);
  }

  asio::io_context io_;  // first: the stream and timer below live on it
  websocket::stream<tcp::socket> ws_;
  asio::steady_timer ping_timer_;
  std::chrono::milliseconds ping_interval_;
  beast::flat_buffer buffer_;
  std::deque<Outgoing> queue_;
  bool writing_ = false;
  bool ended_ = false;
};

void StreamHub::Serve(tcp::socket socket,
                      const beast::http::request<beast::http::string_body>& request) {
  auto connection = std::make_shared<StreamConnection>(std::move(socket), settings_.ping_interval);
  // Registered before the upgrade is answered: every message created after the subscriber
  // saw the answer reaches it (frames wait in the loop until it runs).
  {
    std::lock_guard lock(mutex_);
    open_.push_back(connection);
  }
  if (connection->Accept(request)) connection->Run();
  remove(connection.get());
}

void StreamHub::Publish(const std::string& message_json) {
  std::lock_guard lock(mutex_);
  ++published_;
  const bool drop = settings_.drop_after > 0 && published_ % settings_.drop_after == 0;
  for (const auto& connection : open_) {
    connection->Send(message_json);
    if (drop) connection->Drop();
  }
}

void StreamHub::remove(const StreamConnection* connection) {
  std::lock_guard lock(mutex_);
  std::erase_if(open_, [connection](const auto& open) { return open.get() == connection; });
}

}  // namespace clarid::testserver
