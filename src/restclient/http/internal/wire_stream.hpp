// The stream of a dialed connection in its Asio types, for the code that runs another
// protocol on it (WebSocket). It names Boost, so it is not one of the installed headers,
// and only .cpp files of the HTTP client include it.
#pragma once

#include <string>
#include <variant>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "restclient/http/internal/call_control.hpp"
#include "restclient/http/internal/wire_connection.hpp"
#include "restclient/tls/secure_stream.ipp"

namespace clarid::http_internal {

using PlainStream = boost::asio::ip::tcp::socket;
using TlsStream = SecureStream;

// Both belong to the connection: the stream may be moved out, but it stays bound to the
// connection's event loop, so the connection must outlive it.
struct WireStream {
  boost::asio::io_context& io;
  std::variant<PlainStream, TlsStream>& stream;
};

// The cause of a failed operation in the words of every other failed exchange.
std::string WireCause(const boost::system::error_code& ec, const CallControl& control);

}  // namespace clarid::http_internal
