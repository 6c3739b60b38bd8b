// The TLS side of a connection: the context all connections of a client share, and the
// peer's name and the failure of a handshake. An implementation header (.ipp): it names
// Boost and OpenSSL, so only .cpp files of the HTTP client include it.
#pragma once

#include <boost/asio/ssl/context.hpp>
#include <boost/system/error_code.hpp>

#include <clarid/core/error_value.hpp>
#include "restclient/http/internal/call_control.hpp"
#include "restclient/http/internal/origin.hpp"
#include "restclient/http/internal/wire_stream.ipp"

namespace clarid::http::internal {

class TlsContext {
 public:
  boost::asio::ssl::context ssl{boost::asio::ssl::context::tls_client};
};

// Names the peer before the handshake: a host name is sent (SNI) and is what the
// certificate must name; an address is what it must hold.
void NamePeer(TlsStream& secure, const Origin& origin);

// Why a handshake failed: the verify error of the certificate when there is one, else
// the cause of the failed wait.
ErrorValue HandshakeFailure(TlsStream& secure, const boost::system::error_code& ec,
                            const CallControl& control);

}  // namespace clarid::http::internal
