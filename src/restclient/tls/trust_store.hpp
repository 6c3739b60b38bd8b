// Trust in a bundle of certificates without decoding the whole bundle.
//
// A system bundle holds some 150 roots, and OpenSSL 3 takes tens of milliseconds to
// decode them all, while one server's chain needs one or two. The bundle is indexed by
// subject instead (each certificate's encoding checked and its subject found in it, the
// certificate left undecoded) and a certificate is decoded when a chain asks for its
// subject.
#pragma once

#include <string>

struct x509_store_st;  // OpenSSL's X509_STORE, named here without its headers

namespace clarid::http_internal {

// Makes `store` trust the certificates of the PEM bundle at `path` as loading the whole
// file would: the bundle's certificates of a subject come before any lookup added
// later (a hashed folder), and a file that is not plainly a list of certificates is
// loaded whole by OpenSSL's own reader. The file is read and indexed on a thread of its
// own from now on, beside the connection and the handshake; the first lookup waits for
// it, and reads a file that is to be loaded whole.
// False when the lookup could not be installed.
bool AddIndexedBundle(x509_store_st* store, const std::string& path);

}  // namespace clarid::http_internal
