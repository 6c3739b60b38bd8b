// The TLS side of a connection: the trust all connections of a client share, a session
// named for the peer, and the failure of a handshake. The TLS code itself is in the TLS
// module (tls_module.hpp), loaded at the first https call. An implementation header
// (.ipp): it names Boost, so only .cpp files of the HTTP client include it.
#pragma once

#include <memory>

#include <boost/system/error_code.hpp>

#include <clarid/core/error_value.hpp>
#include "restclient/http/internal/call_control.hpp"
#include "restclient/http/internal/origin.hpp"
#include "restclient/http/internal/tls_module.hpp"

namespace clarid::http::internal {

class TlsContext {
 public:
  explicit TlsContext(std::unique_ptr<TlsTrust> trust) : trust_(std::move(trust)) {}

  // A session on the connected socket `fd` for the origin's host: a host name is sent
  // (SNI) and is what the certificate must name; an address is what it must hold.
  Result<std::unique_ptr<TlsSession>> NewSession(int fd, const Origin& origin);

 private:
  std::unique_ptr<TlsTrust> trust_;
};

// Why a handshake failed: the verify error of the certificate when there is one, else
// the cause of the failed wait.
ErrorValue HandshakeFailure(TlsSession& session, const boost::system::error_code& ec,
                            const CallControl& control);

}  // namespace clarid::http::internal
