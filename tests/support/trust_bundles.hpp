// Bundles of certificates made in the test with OpenSSL's API, and the comparison of what
// a store with the indexed bundle finds for a subject against what a store that OpenSSL
// filled from the whole file finds. Shared by the trust store's tests and its fuzz target.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "restclient/tls/trust_store.hpp"

namespace clarid::testsupport {

using Store = std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;
using Name = std::unique_ptr<X509_NAME, decltype(&X509_NAME_free)>;
using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// One attribute of a name: its type, the string type and the bytes as that type encodes
// them, and whether it joins the part before it (a multi-valued part).
struct Attribute {
  int nid;
  int string_type;
  std::string bytes;
  bool joins_previous = false;
};

inline Name MakeName(const std::vector<Attribute>& attributes) {
  Name name(X509_NAME_new(), &X509_NAME_free);
  for (const auto& a : attributes) {
    X509_NAME_add_entry_by_NID(name.get(), a.nid, a.string_type,
                               reinterpret_cast<const unsigned char*>(a.bytes.data()),
                               static_cast<int>(a.bytes.size()), -1, a.joins_previous ? -1 : 0);
  }
  return name;
}

// A name decoded from its encoding, kept as it was written.
inline Name NameFromDer(std::string_view der) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
  return Name(d2i_X509_NAME(nullptr, &bytes, static_cast<long>(der.size())), &X509_NAME_free);
}

inline Key MakeKey() { return Key(EVP_EC_gen("P-256"), &EVP_PKEY_free); }

// A self-signed authority of that subject.
inline Certificate MakeRoot(const X509_NAME* subject, EVP_PKEY* key, long serial) {
  Certificate root(X509_new(), &X509_free);
  X509_set_version(root.get(), X509_VERSION_3);
  ASN1_INTEGER_set(X509_get_serialNumber(root.get()), serial);
  X509_set_subject_name(root.get(), subject);
  X509_set_issuer_name(root.get(), subject);
  X509_gmtime_adj(X509_getm_notBefore(root.get()), 0);
  X509_gmtime_adj(X509_getm_notAfter(root.get()), 86400);
  X509_set_pubkey(root.get(), key);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, root.get(), root.get(), nullptr, nullptr, 0);
  X509_EXTENSION* constraints =
      X509V3_EXT_conf_nid(nullptr, &context, NID_basic_constraints, "critical,CA:TRUE");
  X509_add_ext(root.get(), constraints, -1);
  X509_EXTENSION_free(constraints);
  X509_sign(root.get(), key, EVP_sha256());
  return root;
}

inline std::string DerOf(const X509* certificate) {
  unsigned char* bytes = nullptr;
  const int size = i2d_X509(certificate, &bytes);
  std::string der(reinterpret_cast<const char*>(bytes), size > 0 ? size : 0);
  OPENSSL_free(bytes);
  return der;
}

// A PEM block of these bytes, in lines of `width` characters.
inline std::string Pem(std::string_view der, const std::string& label = "CERTIFICATE",
                       std::size_t width = 64) {
  std::string base64(4 * ((der.size() + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                  reinterpret_cast<const unsigned char*>(der.data()), static_cast<int>(der.size()));
  std::string pem = "-----BEGIN " + label + "-----\n";
  for (std::size_t at = 0; at < base64.size(); at += width) pem += base64.substr(at, width) + "\n";
  return pem + "-----END " + label + "-----\n";
}

// The encodings of the store's certificates of that subject, in order: what a chain
// could be built from.
inline std::vector<std::string> CertificatesFor(X509_STORE* store, const X509_NAME* subject) {
  std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(),
                                                                          &X509_STORE_CTX_free);
  std::vector<std::string> found;
  if (!context || X509_STORE_CTX_init(context.get(), store, nullptr, nullptr) != 1) return found;
  STACK_OF(X509)* certificates = X509_STORE_CTX_get1_certs(context.get(), subject);
  for (int i = 0; i < sk_X509_num(certificates); ++i) {
    found.push_back(DerOf(sk_X509_value(certificates, i)));
  }
  sk_X509_pop_free(certificates, X509_free);
  std::sort(found.begin(), found.end());
  return found;
}

// The subjects of every certificate in the store.
inline std::vector<Name> SubjectsIn(X509_STORE* store) {
  std::vector<Name> subjects;
  STACK_OF(X509)* all = X509_STORE_get1_all_certs(store);
  for (int i = 0; i < sk_X509_num(all); ++i) {
    subjects.emplace_back(X509_NAME_dup(X509_get_subject_name(sk_X509_value(all, i))),
                          &X509_NAME_free);
  }
  sk_X509_pop_free(all, X509_free);
  return subjects;
}

inline std::string NameText(const X509_NAME* name) {
  std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), &BIO_free);
  X509_NAME_print_ex(out.get(), name, 0, XN_FLAG_RFC2253);
  char* text = nullptr;
  const long size = BIO_get_mem_data(out.get(), &text);
  return std::string(text, size > 0 ? size : 0);
}

// Both ways of trusting the bundle at `path`: the index, and OpenSSL's reader of the
// whole file.
struct BundleStores {
  explicit BundleStores(const std::string& path)
      : indexed(X509_STORE_new(), &X509_STORE_free), whole(X509_STORE_new(), &X509_STORE_free) {
    indexed_installed = http_internal::AddIndexedBundle(indexed.get(), path);
    X509_STORE_load_file(whole.get(), path.c_str());
  }
  // The first subject for which the two stores find different certificates, described;
  // empty when they agree on every one of `subjects` and on every subject of the whole
  // file. The indexed store is asked in the given order, so what earlier lookups put in
  // it plays its part.
  std::string FirstDifference(const std::vector<const X509_NAME*>& subjects) {
    if (!indexed_installed) return "the index could not be installed";
    std::vector<Name> own = SubjectsIn(whole.get());
    std::vector<const X509_NAME*> asked = subjects;
    for (const auto& name : own) asked.push_back(name.get());
    for (const X509_NAME* subject : asked) {
      const auto with_index = CertificatesFor(indexed.get(), subject);
      const auto from_whole = CertificatesFor(whole.get(), subject);
      if (with_index != from_whole) {
        return "for " + NameText(subject) + " the index finds " +
               std::to_string(with_index.size()) + " certificates, the whole file " +
               std::to_string(from_whole.size());
      }
    }
    return "";
  }
  Store indexed;
  Store whole;
  bool indexed_installed = false;
};

}  // namespace clarid::testsupport
