// What the HTTP client asks of its TLS module: OpenSSL lives in a shared object of its
// own (openssl_module.cpp beside this header), loaded at the first https call. A program
// that speaks plain http never maps or relocates OpenSSL, and the module links the
// system's shared OpenSSL, so OpenSSL's security updates reach every program without a
// rebuild.
//
// Both sides include this header only; neither Boost nor OpenSSL crosses it, and no C++
// runtime object either (the module may carry a C++ runtime of its own): plain values,
// texts as pointers and lengths, and objects deleted through their own virtual
// destructor.
#pragma once

#include <cstddef>

namespace clarid::http_internal {

// Raised whenever this interface changes, so that a module of another build is refused.
inline constexpr int kTlsModuleVersion = 1;

// The outcome of one step on a TLS connection over a non-blocking socket.
struct TlsStep {
  enum class Kind {
    kDone,       // `bytes` were read or written, or the handshake or shutdown completed
    kWantRead,   // wait until the socket is readable, then take the same step again
    kWantWrite,  // the same, writable
    kClosed,     // the peer ended TLS with its close_notify
    kTruncated,  // the connection ended without one
    kSystem,     // the socket failed: `code` is errno
    kTls,        // TLS failed: `code` is OpenSSL's error code
  };
  Kind kind = Kind::kDone;
  std::size_t bytes = 0;
  unsigned long code = 0;
};

// TLS on one connected socket, which stays the caller's: the session neither closes it
// nor changes its mode (the caller keeps it non-blocking).
class TlsSession {
 public:
  virtual ~TlsSession() = default;
  virtual TlsStep Handshake() = 0;
  virtual TlsStep Read(char* into, std::size_t size) = 0;
  virtual TlsStep Write(const char* from, std::size_t size) = 0;
  // Sends close_notify and waits for the peer's.
  virtual TlsStep Shutdown() = 0;
  // After a failed handshake: why the server's certificate was not trusted, or nullptr
  // when that was not the failure.
  virtual const char* VerifyFailure() const = 0;
};

// The trust and settings that all connections of one client share.
class TlsTrust {
 public:
  virtual ~TlsTrust() = default;
  // A session on `fd` for `host`, a name (sent, and what the certificate must name) or
  // an address (what it must hold); nullptr when OpenSSL could not make one.
  virtual TlsSession* NewSession(int fd, const char* host, bool host_is_address) = 0;
};

// The module's one exported symbol, kTlsModuleEntry, returns this table.
struct TlsModule {
  int version;
  // The trust of `ca_file` (may be null) and the ":"-separated folders `ca_dirs` (may be
  // null); nullptr when OpenSSL could not make a context, and its reason in `failure`.
  TlsTrust* (*make_trust)(const char* ca_file, const char* ca_dirs, char* failure,
                          std::size_t failure_size);
  // The text of a kTls code: OpenSSL's reason, then its library in brackets
  // ("wrong version number (SSL routines)"); "" when OpenSSL has none.
  void (*describe)(unsigned long code, char* text, std::size_t size);
};

inline constexpr const char* kTlsModuleEntry = "clarid_tls_module";

}  // namespace clarid::http_internal
