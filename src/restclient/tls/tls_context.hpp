// The TLS side of a connection, the one header of this folder that the HTTP client
// includes: the trust all connections of a client share, a session named for the peer,
// the stream over it (secure_stream.ipp) and the failure of a handshake. The TLS code
// itself is in the TLS module (module_abi.hpp, openssl_module.cpp), which loader.cpp loads
// at the first https call. It names Boost, so only .cpp files of the HTTP client include it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/system/error_code.hpp>

#include <clarid/core/error_value.hpp>
#include "restclient/http/internal/call_control.hpp"
#include "restclient/http/internal/origin.hpp"
#include "restclient/tls/module_abi.hpp"
#include "restclient/tls/secure_stream.ipp"

namespace clarid::http_internal {

class TlsContext {
 public:
  explicit TlsContext(std::unique_ptr<TlsTrust> trust) : trust_(std::move(trust)) {}

  // A session on the connected socket `fd` for the origin's host: a host name is sent
  // (SNI) and is what the certificate must name; an address is what it must hold.
  Result<std::unique_ptr<TlsSession>> NewSession(int fd, const Origin& origin);

 private:
  std::unique_ptr<TlsTrust> trust_;
};

// The first of `places` that opens as a shared object, if it is a TLS module of this
// build's interface; what the process loads once, from the places this build knows.
Result<const TlsModule*> LoadTlsModule(const std::vector<std::string>& places);

// Why a handshake failed: the verify error of the certificate when there is one, else
// the cause of the failed wait.
ErrorValue HandshakeFailure(TlsSession& session, const boost::system::error_code& ec,
                            const CallControl& control);

}  // namespace clarid::http_internal
