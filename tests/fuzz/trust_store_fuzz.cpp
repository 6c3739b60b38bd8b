// Bundles of certificates from arbitrary bytes: for every subject asked for, the store with
// the indexed bundle finds the certificates that a store filled by OpenSSL's reader of the
// whole file finds. The subjects: the roots made here, those of every block that OpenSSL
// decodes on its own and those of the whole file.
//
// The first byte chooses what the rest is: the bundle's text; the encoding of one
// certificate, written as a block between two of the roots made here; or a name, asked
// for in a bundle of those roots.
#include <openssl/err.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/trust_bundles.hpp"

namespace {

using namespace clarid::testsupport;

struct Roots {
  Roots() {
    const std::vector<std::vector<Attribute>> subjects = {
        {{NID_commonName, V_ASN1_PRINTABLESTRING, "Clarid Fuzz Root"},
         {NID_organizationName, V_ASN1_UTF8STRING, "Clarid"}},
        {{NID_commonName, V_ASN1_UTF8STRING, "clarid  fuzz root"},
         {NID_organizationName, V_ASN1_T61STRING, "CLARID", true}},
        {{NID_commonName, V_ASN1_BMPSTRING, std::string("\0C\0l\0a\0r\0i\0d", 12)}},
    };
    for (const auto& attributes : subjects) {
      names.push_back(MakeName(attributes));
      Key key = MakeKey();
      pems.push_back(Pem(DerOf(MakeRoot(names.back().get(), key.get(), 7).get())));
    }
  }
  std::vector<Name> names;
  std::vector<std::string> pems;
};

const Roots& TheRoots() {
  static const Roots* roots = new Roots();
  return *roots;
}

// The subjects of the blocks that OpenSSL decodes one by one, also those after one it
// cannot read.
void addBlockSubjects(std::string_view text, std::vector<Name>& subjects) {
  std::unique_ptr<BIO, decltype(&BIO_free)> in(
      BIO_new_mem_buf(text.data(), static_cast<int>(text.size())), &BIO_free);
  for (int block = 0; block < 64; ++block) {
    char* label = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long size = 0;
    const bool read = PEM_read_bio(in.get(), &label, &header, &data, &size) == 1;
    const bool ended = !read && ERR_GET_REASON(ERR_peek_last_error()) == PEM_R_NO_START_LINE;
    ERR_clear_error();
    if (read) {
      const unsigned char* bytes = data;
      const bool trusted = std::string_view(label) == "TRUSTED CERTIFICATE";
      X509* certificate =
          trusted ? d2i_X509_AUX(nullptr, &bytes, size) : d2i_X509(nullptr, &bytes, size);
      if (certificate) {
        subjects.emplace_back(X509_NAME_dup(X509_get_subject_name(certificate)), &X509_NAME_free);
      }
      X509_free(certificate);
    }
    OPENSSL_free(label);
    OPENSSL_free(header);
    OPENSSL_free(data);
    if (ended) break;
  }
  ERR_clear_error();
}

// The bundle lives in a file in memory, rewritten for each input.
const std::string& bundlePath(std::string_view text) {
  static const int fd = memfd_create("bundle.pem", MFD_CLOEXEC);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (fd < 0 || ftruncate(fd, 0) != 0 ||
      pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
    std::abort();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Roots& roots = TheRoots();
  std::string text;
  std::vector<Name> asked;
  switch (data[0] % 3) {
    case 0:
      text = rest;
      break;
    case 1:
      text = roots.pems[0] + Pem(rest) + roots.pems[1];
      break;
    default:
      text = roots.pems[0] + roots.pems[1] + roots.pems[2];
      if (Name name = NameFromDer(rest)) asked.push_back(std::move(name));
      ERR_clear_error();
      break;
  }
  addBlockSubjects(text, asked);
  std::vector<const X509_NAME*> subjects;
  for (const auto& name : asked) subjects.push_back(name.get());
  for (const auto& name : roots.names) subjects.push_back(name.get());
  BundleStores stores(bundlePath(text));
  const std::string difference = stores.FirstDifference(subjects);
  ERR_clear_error();
  if (!difference.empty()) {
    std::fprintf(stderr, "%s\n", difference.c_str());
    std::abort();
  }
  return 0;
}
