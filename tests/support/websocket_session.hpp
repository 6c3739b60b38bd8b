// The server side of one WebSocket connection, shared by the scripted peer of the
// subscription's tests (websocket_peer.hpp) and the stand-in server's /stream: the
// upgrade, answered with chosen extra header fields; text frames, one frame a message;
// pings; a close with a code and reason; an end without a close frame; and reading until
// the client ends, which answers the client's pings and close by itself.
//
// A session runs on an event loop of its own, on the thread that owns it. A script on that
// thread calls the PeerSession steps, each of which runs the loop until it is done (at most
// ten seconds, then the connection ends, so a broken client can neither hang a test nor be
// hidden by it). Other threads only post frames and drops (PostText, PostDrop), which
// leave in the order they were posted while Run serves the stream.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/stream.hpp>

namespace clarid::testsupport {

using UpgradeRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// How the client ended the connection, as the server saw it.
struct PeerEnding {
  std::vector<std::string> pongs;  // payloads of the pongs read on the way
  int close_code = -1;             // the code of the client's close frame; -1: none came
};

// The steps a test's script plays on an open session, each done when it returns.
class PeerSession {
 public:
  virtual ~PeerSession() = default;
  virtual void Send(const std::string& text) = 0;
  virtual void Ping(const std::string& payload) = 0;
  // A close frame; the client's answer is read before the connection ends.
  virtual void Close(int code, const std::string& reason) = 0;
  // The connection ends without a close frame.
  virtual void Drop() = 0;
  // Reads until the client closes or the connection ends (messages are dropped).
  virtual PeerEnding ReadToEnd() = 0;
  // A close frame with this code, and then the connection kept open, whatever the client
  // answers, until the client ends it.
  virtual void CloseAndHold(int code) = 0;
};

// `Next` is the socket, or a TLS stream on it.
template <class Next>
class WebSocketSession final : public PeerSession {
 public:
  static constexpr bool kTls = !std::is_same_v<Next, boost::asio::ip::tcp::socket>;

  // The connection is taken over by the session's own loop.
  explicit WebSocketSession(boost::asio::ip::tcp::socket socket) requires(!kTls);
  WebSocketSession(boost::asio::ip::tcp::socket socket,
                   boost::asio::ssl::context& tls) requires(kTls);
  WebSocketSession(const WebSocketSession&) = delete;
  WebSocketSession& operator=(const WebSocketSession&) = delete;

  // The client's upgrade request, read here after the TLS handshake; none when the
  // connection ended first.
  std::optional<UpgradeRequest> ReadUpgrade();
  // Answers `request` with 101, carrying `fields` besides those of the upgrade; false
  // when the upgrade failed.
  bool Accept(const UpgradeRequest& request, const HeaderFields& fields = {});

  // Serves the stream until the connection ends: reads along, sends a ping every
  // `ping_interval` and what is posted. No time limit: a subscriber may stay for hours.
  void Run(std::chrono::milliseconds ping_interval);
  // From any thread; dropped once the connection ended.
  void PostText(std::string text) { Post({Action::Kind::kText, std::move(text)}); }
  void PostDrop() { Post({Action::Kind::kDrop, {}}); }

  void Send(const std::string& text) override { Do({Action::Kind::kText, text}); }
  void Ping(const std::string& payload) override { Do({Action::Kind::kPing, payload}); }
  void Close(int code, const std::string& reason) override {
    Do({Action::Kind::kClose, reason, code});
  }
  void Drop() override { Do({Action::Kind::kDrop, {}}); }
  PeerEnding ReadToEnd() override;
  void CloseAndHold(int code) override;

 private:
  struct Action {
    enum class Kind { kText, kPing, kClose, kDrop, kCloseAndHold };
    Kind kind;
    std::string text;  // the frame's text, the ping's payload, the close's reason or frame
    int code = 0;      // of a close
  };

  void Configure();
  void Post(Action action);
  // A step of a script: queued, and the loop run until it is done.
  void Do(Action action);
  void RunUntil(const std::function<bool()>& done);
  void Enqueue(Action action);
  void StartNext();
  void Finished(boost::beast::error_code ec);
  void ReadNext();
  void HoldUntilEnd();
  void SchedulePing();
  void End();

  boost::asio::io_context io_;  // first: everything below lives on it
  boost::beast::websocket::stream<Next> ws_;
  boost::asio::steady_timer ping_timer_;
  std::chrono::milliseconds ping_interval_{0};
  boost::beast::flat_buffer buffer_;
  char sink_[256];
  std::deque<Action> queue_;
  bool open_ = false;  // the upgrade is answered: actions may go out
  bool busy_ = false;  // the front action is on its way
  bool ended_ = false;
  PeerEnding ending_;
};

using PlainWebSocketSession = WebSocketSession<boost::asio::ip::tcp::socket>;
using TlsWebSocketSession =
    WebSocketSession<boost::asio::ssl::stream<boost::asio::ip::tcp::socket>>;

}  // namespace clarid::testsupport
