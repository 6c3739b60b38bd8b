// The TLS side of a client, the one header of this folder that the HTTP client's
// connection includes: where trust in servers comes from, the trust all connections of a
// client share, and a session named for the peer. The stream over a session and the
// failure of a handshake are in secure_stream.ipp, which names Boost. The TLS code itself
// is in the TLS module (module_abi.hpp, openssl_module.cpp), which loader.cpp loads at
// the first https call.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <clarid/core/error_value.hpp>
#include "restclient/http/internal/origin.hpp"
#include "restclient/tls/module_abi.hpp"

namespace clarid::http_internal {

// Where trust in servers comes from: a file of certificates and hashed folders (looked
// up lazily, one file per issuer, so the whole system bundle is never parsed).
struct TrustSettings {
  std::optional<std::string> ca_file;
  std::string ca_dirs = "/etc/ssl/certs";  // ":"-separated
};

// The TLS state shared by all connections of a client.
class TlsContext {
 public:
  explicit TlsContext(std::unique_ptr<TlsTrust> trust) : trust_(std::move(trust)) {}

  // A session on the connected socket `fd` for the origin's host: a host name is sent
  // (SNI) and is what the certificate must name; an address is what it must hold.
  Result<std::unique_ptr<TlsSession>> NewSession(int fd, const Origin& origin);

 private:
  std::unique_ptr<TlsTrust> trust_;
};

// Made at a client's first https call: loads the module once for the process, then the
// trust of these settings.
Result<std::shared_ptr<TlsContext>> MakeTlsContext(const TrustSettings& trust);

// The first of `places` that opens as a shared object, if it is a TLS module of this
// build's interface; what the process loads once, from the places this build knows.
Result<const TlsModule*> LoadTlsModule(const std::vector<std::string>& places);

}  // namespace clarid::http_internal
