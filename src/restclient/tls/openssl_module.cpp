// The TLS module: OpenSSL's context and sessions behind the plain interface of
// module_abi.hpp. Built as a shared object of its own that links the system's OpenSSL;
// the HTTP client loads it at its first https call.
#include "restclient/tls/module_abi.hpp"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "restclient/tls/trust_store.hpp"

namespace clarid::http_internal {
namespace {

void copyText(const char* text, char* into, std::size_t size) {
  if (size == 0) return;
  std::snprintf(into, size, "%s", text);
}

// The session's socket. OpenSSL's own socket BIO writes with write(2), which raises
// SIGPIPE once the peer has gone (a server that answers early and closes): a library must
// not end its caller's process, so this one sends with MSG_NOSIGNAL, as every plain write
// of the client does, and otherwise behaves as OpenSSL's does.
int socketOf(BIO* bio) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(bio)));
}

bool mustWait() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

int socketWrite(BIO* bio, const char* from, std::size_t size, std::size_t* written) {
  BIO_clear_retry_flags(bio);
  const ssize_t sent = ::send(socketOf(bio), from, size, MSG_NOSIGNAL);
  if (sent >= 0) {
    *written = static_cast<std::size_t>(sent);
    return 1;
  }
  if (mustWait()) BIO_set_retry_write(bio);
  return 0;
}

int socketRead(BIO* bio, char* into, std::size_t size, std::size_t* read) {
  BIO_clear_retry_flags(bio);
  const ssize_t got = ::recv(socketOf(bio), into, size, 0);
  if (got > 0) {
    *read = static_cast<std::size_t>(got);
    return 1;
  }
  if (got == 0) {
    BIO_set_flags(bio, BIO_FLAGS_IN_EOF);  // so a close without close_notify is told
  } else if (mustWait()) {
    BIO_set_retry_read(bio);
  }
  return 0;
}

long socketControl(BIO* bio, int command, long /*number*/, void* /*pointer*/) {
  switch (command) {
    case BIO_CTRL_FLUSH:
      return 1;
    case BIO_CTRL_EOF:
      return BIO_test_flags(bio, BIO_FLAGS_IN_EOF) != 0 ? 1 : 0;
    default:
      return 0;
  }
}

// Made once, whatever thread asks first; it lives as long as the module.
const BIO_METHOD* socketMethod() {
  static BIO_METHOD* const method = [] {
    BIO_METHOD* made = BIO_meth_new(
        BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR, "clarid socket");
    if (made != nullptr && (BIO_meth_set_write_ex(made, socketWrite) != 1 ||
                            BIO_meth_set_read_ex(made, socketRead) != 1 ||
                            BIO_meth_set_ctrl(made, socketControl) != 1)) {
      BIO_meth_free(made);
      made = nullptr;
    }
    return made;
  }();
  return method;
}

BIO* newSocketBio(int fd) {
  const BIO_METHOD* method = socketMethod();
  BIO* bio = method != nullptr ? BIO_new(method) : nullptr;
  if (bio == nullptr) return nullptr;
  BIO_set_data(bio, reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)));
  BIO_set_init(bio, 1);
  return bio;
}

class OpenSslSession final : public TlsSession {
 public:
  explicit OpenSslSession(SSL* ssl) : ssl_(ssl) {}
  ~OpenSslSession() override { SSL_free(ssl_); }
  OpenSslSession(const OpenSslSession&) = delete;
  OpenSslSession& operator=(const OpenSslSession&) = delete;

  TlsStep Handshake() override {
    errno = 0;
    return StepOf(SSL_connect(ssl_), 0);
  }

  TlsStep Read(char* into, std::size_t size) override {
    std::size_t got = 0;
    errno = 0;
    const int result = SSL_read_ex(ssl_, into, size, &got);
    return StepOf(result, got);
  }

  TlsStep Write(const char* from, std::size_t size) override {
    std::size_t sent = 0;
    errno = 0;
    const int result = SSL_write_ex(ssl_, from, size, &sent);
    return StepOf(result, sent);
  }

  TlsStep Shutdown() override {
    errno = 0;
    int result = SSL_shutdown(ssl_);
    if (result == 0) result = SSL_shutdown(ssl_);  // ours went: now wait for the peer's
    if (result == 1) return {};
    return StepOf(result, 0);
  }

  const char* VerifyFailure() const override {
    const long verify = SSL_get_verify_result(ssl_);
    return verify == X509_V_OK ? nullptr : X509_verify_cert_error_string(verify);
  }

 private:
  // OpenSSL's answer to one call in the interface's terms; its error queue is left empty,
  // so the next call's answer is its own.
  TlsStep StepOf(int result, std::size_t bytes) {
    if (result > 0) return {TlsStep::Kind::kDone, bytes, 0};
    const int error = SSL_get_error(ssl_, result);
    const int saved_errno = errno;
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    switch (error) {
      case SSL_ERROR_WANT_READ:
        return {TlsStep::Kind::kWantRead, 0, 0};
      case SSL_ERROR_WANT_WRITE:
        return {TlsStep::Kind::kWantWrite, 0, 0};
      case SSL_ERROR_ZERO_RETURN:
        return {TlsStep::Kind::kClosed, 0, 0};
      case SSL_ERROR_SYSCALL:
        if (code == 0 && saved_errno != 0)
          return {TlsStep::Kind::kSystem, 0, static_cast<unsigned long>(saved_errno)};
        if (code == 0) return {TlsStep::Kind::kTruncated, 0, 0};
        break;
      default:
        break;
    }
    if (ERR_GET_LIB(code) == ERR_LIB_SYS) {
      return {TlsStep::Kind::kSystem, 0, static_cast<unsigned long>(ERR_GET_REASON(code))};
    }
    if (ERR_GET_LIB(code) == ERR_LIB_SSL &&
        ERR_GET_REASON(code) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
      return {TlsStep::Kind::kTruncated, 0, 0};
    }
    return {TlsStep::Kind::kTls, 0, code};
  }

  SSL* ssl_;
};

class OpenSslTrust final : public TlsTrust {
 public:
  explicit OpenSslTrust(SSL_CTX* context) : context_(context) {}
  ~OpenSslTrust() override { SSL_CTX_free(context_); }
  OpenSslTrust(const OpenSslTrust&) = delete;
  OpenSslTrust& operator=(const OpenSslTrust&) = delete;

  TlsSession* NewSession(int fd, const char* host, bool host_is_address) override {
    SSL* ssl = SSL_new(context_);
    BIO* socket = ssl != nullptr ? newSocketBio(fd) : nullptr;
    if (socket == nullptr) {
      SSL_free(ssl);
      ERR_clear_error();
      return nullptr;
    }
    SSL_set_bio(ssl, socket, socket);  // the session owns it from here
    // Records are handed over in pieces and their buffers given back when idle, as a
    // stream of many small writes wants it.
    SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER |
                          SSL_MODE_RELEASE_BUFFERS);
    // A host name is sent (SNI) and is what the certificate must name; an address is
    // what it must hold.
    if (host_is_address) {
      X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host);
    } else {
      SSL_set_tlsext_host_name(ssl, host);
      SSL_set1_host(ssl, host);
    }
    ERR_clear_error();
    auto* session = new (std::nothrow) OpenSslSession(ssl);
    if (session == nullptr) SSL_free(ssl);
    return session;
  }

 private:
  SSL_CTX* context_;
};

TlsTrust* makeTrust(const char* ca_file, const char* ca_dirs, char* failure,
                    std::size_t failure_size) {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (context == nullptr) {
    char reason[256];
    ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
    ERR_clear_error();
    copyText(reason, failure, failure_size);
    return nullptr;
  }
  SSL_CTX_set_options(context, SSL_OP_NO_COMPRESSION);
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  // A file or folder that cannot be read adds no roots; the handshake then says which
  // certificate could not be verified. The file is indexed, not decoded whole.
  if (ca_file != nullptr && !AddIndexedBundle(SSL_CTX_get_cert_store(context), ca_file)) {
    SSL_CTX_load_verify_locations(context, ca_file, nullptr);
  }
  if (ca_dirs != nullptr && *ca_dirs != '\0') {
    SSL_CTX_load_verify_locations(context, nullptr, ca_dirs);
  }
  ERR_clear_error();
  auto* trust = new (std::nothrow) OpenSslTrust(context);
  if (trust == nullptr) {
    SSL_CTX_free(context);
    copyText("out of memory", failure, failure_size);
  }
  return trust;
}

void describe(unsigned long code, char* text, std::size_t size) {
  const char* reason = ERR_reason_error_string(code);
  const char* library = ERR_lib_error_string(code);
  if (reason == nullptr) return copyText("", text, size);
  if (library == nullptr) return copyText(reason, text, size);
  std::snprintf(text, size, "%s (%s)", reason, library);
}

constexpr TlsModule kModule{kTlsModuleVersion, makeTrust, describe};

}  // namespace
}  // namespace clarid::http_internal

extern "C" __attribute__((visibility("default"))) const clarid::http_internal::TlsModule*
clarid_tls_module() {
  return &clarid::http_internal::kModule;
}
