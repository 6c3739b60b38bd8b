#include "support/websocket_peer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <cctype>

namespace clarid::testsupport {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

template <class Next>
class Session final : public PeerSession {
 public:
  template <class... Args>
  explicit Session(Args&&... args) : ws_(std::forward<Args>(args)...) {
    ws_.auto_fragment(false);
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view payload) {
      if (kind == websocket::frame_type::pong) ending_.pongs.emplace_back(payload);
    });
  }
  websocket::stream<Next>& Stream() { return ws_; }

  void Send(const std::string& text) override {
    beast::error_code ignored;
    ws_.text(true);
    ws_.write(asio::buffer(text), ignored);
  }
  void Ping(const std::string& payload) override {
    beast::error_code ignored;
    ws_.ping(websocket::ping_data(payload.c_str()), ignored);
  }
  void Close(int code, const std::string& reason) override {
    beast::error_code ignored;
    websocket::close_reason why(static_cast<websocket::close_code>(code));
    why.reason = reason.c_str();
    ws_.close(why, ignored);
  }
  void Drop() override {
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).close(ignored);
  }
  void CloseAndHold(int code) override {
    const unsigned char frame[] = {0x88, 0x02, static_cast<unsigned char>(code >> 8),
                                   static_cast<unsigned char>(code & 0xff)};
    beast::error_code ec;
    asio::write(ws_.next_layer(), asio::buffer(frame), ec);
    char sink[256];
    while (!ec) ws_.next_layer().read_some(asio::buffer(sink), ec);
  }
  PeerEnding ReadToEnd() override {
    for (;;) {
      beast::flat_buffer buffer;
      beast::error_code ec;
      ws_.read(buffer, ec);
      if (ec == websocket::error::closed) ending_.close_code = ws_.reason().code;
      if (ec) return ending_;
    }
  }

 private:
  websocket::stream<Next> ws_;
  PeerEnding ending_;
};

std::map<std::string, std::string> HeadersOf(
    const beast::http::request<beast::http::string_body>& request) {
  std::map<std::string, std::string> headers;
  for (const auto& field : request) {
    std::string name(field.name_string());
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    headers[name] = std::string(field.value());
  }
  return headers;
}

}  // namespace

WebSocketPeer::WebSocketPeer(Script script, std::string certificate, std::string key)
    : script_(std::move(script)), certificate_(std::move(certificate)), key_(std::move(key)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener_, 8);
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] {
    while (!stopping_) {
      pollfd ready{listener_, POLLIN, 0};
      if (::poll(&ready, 1, 20) <= 0) continue;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) serve(fd);
    }
  });
}

WebSocketPeer::~WebSocketPeer() {
  stopping_ = true;
  thread_.join();
  ::close(listener_);
}

std::vector<std::map<std::string, std::string>> WebSocketPeer::Upgrades() const {
  std::lock_guard lock(mutex_);
  return upgrades_;
}

void WebSocketPeer::serve(int fd) {
  timeval limit{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  asio::io_context io;
  tcp::socket socket(io, tcp::v4(), fd);
  beast::error_code ec;
  const auto upgrade = [&](auto& session, auto& stream) {
    beast::flat_buffer buffer;
    beast::http::request<beast::http::string_body> request;
    beast::http::read(stream, buffer, request, ec);
    if (ec) return;
    {
      std::lock_guard lock(mutex_);
      auto headers = HeadersOf(request);
      headers[":target"] = std::string(request.target());
      upgrades_.push_back(std::move(headers));
    }
    session.Stream().set_option(websocket::stream_base::decorator(
        [fields = answer_fields_](websocket::response_type& answer) {
          for (const auto& [name, value] : fields) answer.set(name, value);
        }));
    session.Stream().accept(request, ec);
    if (!ec) script_(session);
  };
  if (certificate_.empty()) {
    Session<tcp::socket> session(std::move(socket));
    upgrade(session, session.Stream().next_layer());
    return;
  }
  asio::ssl::context tls(asio::ssl::context::tls_server);
  tls.use_certificate_chain_file(certificate_, ec);
  tls.use_private_key_file(key_, asio::ssl::context::pem, ec);
  Session<asio::ssl::stream<tcp::socket>> session(std::move(socket), tls);
  session.Stream().next_layer().handshake(asio::ssl::stream_base::server, ec);
  if (!ec) upgrade(session, session.Stream().next_layer());
}

}  // namespace clarid::testsupport
