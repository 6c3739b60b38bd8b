/*
 * Accepts loopback connections on a background thread and runs a session for each to its end
 * before taking the next. The constructor binds, listens and learns the port before starting that
 * thread, so a client can connect as soon as it returns. Each session reads the upgrade, records
 * it, answers it and hands over to the script; the record is shared with the test's thread under a
 * mutex.
 */
#include "support/websocket_peer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>

namespace clarid::testsupport {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

namespace {

std::map<std::string, std::string> HeadersOf(const UpgradeRequest& request) {
  std::map<std::string, std::string> headers;
  for (const auto& field : request) {
    // A field sent twice keeps only its later value, as the assignment below overwrites the
    // earlier one.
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
  // The port was left at zero, so the system picks a free one and getsockname reads it back.
  socklen_t length = sizeof address;
  ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener_, 8);
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] {
    while (!stopping_) {
      pollfd ready{listener_, POLLIN, 0};
      // The 20 ms limit lets an idle loop notice stopping_ soon.
      if (::poll(&ready, 1, 20) <= 0) continue;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) serve(fd);
    }
  });
}

WebSocketPeer::~WebSocketPeer() {
  stopping_ = true;
  // Waits for a running script too; the listener closes only after its last user is gone.
  thread_.join();
  ::close(listener_);
}

std::vector<std::map<std::string, std::string>> WebSocketPeer::Upgrades() const {
  std::lock_guard lock(mutex_);
  return upgrades_;
}

void WebSocketPeer::serve(int fd) {
  asio::io_context io;
  tcp::socket socket(io, tcp::v4(), fd);
  const auto play = [this](auto& session) {
    auto request = session.ReadUpgrade();
    if (!request) return;
    {
      // Recorded before the answer goes out, so a client that has seen the 101 finds its request
      // in Upgrades().
      std::lock_guard lock(mutex_);
      auto headers = HeadersOf(*request);
      headers[":target"] = std::string(request->target());
      upgrades_.push_back(std::move(headers));
    }
    if (session.Accept(*request, answer_fields_)) script_(session);
  };
  if (certificate_.empty()) {
    PlainWebSocketSession session(std::move(socket));
    play(session);
    return;
  }
  asio::ssl::context tls(asio::ssl::context::tls_server);
  beast::error_code ignored;
  tls.use_certificate_chain_file(certificate_, ignored);
  tls.use_private_key_file(key_, asio::ssl::context::pem, ignored);
  TlsWebSocketSession session(std::move(socket), tls);
  play(session);
}

}  // namespace clarid::testsupport
