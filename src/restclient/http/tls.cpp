// The TLS context and the handshake's peer name and verify errors: the OpenSSL code of
// a connection.
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl.hpp>

#include "restclient/http/internal/tls.ipp"
#include "restclient/http/internal/trust_store.hpp"
#include "restclient/http/internal/wire_connection.hpp"

namespace clarid::http::internal {

Result<std::shared_ptr<TlsContext>> MakeTlsContext(const TrustSettings& trust) {
  try {
    auto context = std::make_shared<TlsContext>();
    SSL_CTX* native = context->ssl.native_handle();
    SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
    SSL_CTX_set_verify(native, SSL_VERIFY_PEER, nullptr);
    // A file or folder that cannot be read adds no roots; the handshake then says
    // which certificate could not be verified. The file is indexed, not decoded whole.
    if (trust.ca_file && !AddIndexedBundle(SSL_CTX_get_cert_store(native), *trust.ca_file))
      SSL_CTX_load_verify_locations(native, trust.ca_file->c_str(), nullptr);
    if (!trust.ca_dirs.empty())
      SSL_CTX_load_verify_locations(native, nullptr, trust.ca_dirs.c_str());
    ERR_clear_error();
    return context;
  } catch (const std::exception& e) {
    return Fail(MakeError(std::string("tls: ") + e.what(), ErrorKind::kTlsFailure));
  }
}

void NamePeer(TlsStream& secure, const Origin& origin) {
  SSL* ssl = secure.native_handle();
  boost::system::error_code not_address;
  boost::asio::ip::make_address(origin.host, not_address);
  if (!not_address) {
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), origin.host.c_str());
  } else {
    SSL_set_tlsext_host_name(ssl, origin.host.c_str());
    SSL_set1_host(ssl, origin.host.c_str());
  }
}

ErrorValue HandshakeFailure(TlsStream& secure, const boost::system::error_code& ec,
                            const CallControl& control) {
  if (auto stop = control.StopCause()) return MakeError(*stop, StopKind(control));
  if (const long verify = SSL_get_verify_result(secure.native_handle()); verify != X509_V_OK) {
    return MakeError(
        std::string("tls: certificate verify failed: ") + X509_verify_cert_error_string(verify),
        ErrorKind::kTlsFailure);
  }
  return MakeError("tls: handshake failed: " + WireCause(ec, control), ErrorKind::kTlsFailure);
}

}  // namespace clarid::http::internal
