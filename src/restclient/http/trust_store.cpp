// A lookup of the certificate store that answers from a PEM bundle indexed by subject.
// Each certificate's subject is found by walking the outer frame of its encoding and
// decoding the name alone; the certificate itself is decoded when a chain asks for that
// subject. Whatever the index does not understand plainly, OpenSSL reads as it always
// would, so the roots trusted are those of loading the whole file.
#include "restclient/http/trust_store.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace clarid::http {
namespace {

// OpenSSL's PEM reader takes lines in pieces of this size; a longer line could be read
// differently by it, so such a file goes to that reader.
constexpr std::size_t kLongestLine = 254;

using Name = std::unique_ptr<X509_NAME, decltype(&X509_NAME_free)>;

struct BundleEntry {
  std::string der;            // dropped once decoded
  bool trusted_form = false;  // "TRUSTED CERTIFICATE": with OpenSSL's trust settings after it
  std::size_t subject_at = 0, subject_size = 0;  // within der
  std::optional<std::string> plain;              // the subject's plain form, when it has one
  Name subject{nullptr, &X509_NAME_free};        // decoded when its plain form cannot rule it out
  bool added = false;
};

struct Element {
  unsigned char tag = 0;
  std::size_t header = 0;
  std::size_t length = 0;
  std::size_t Size() const { return header + length; }
};

// One element of a DER encoding at the start of `der`, definite lengths only.
std::optional<Element> ReadElement(std::string_view der) {
  if (der.size() < 2) return std::nullopt;
  Element element{static_cast<unsigned char>(der[0]), 2, static_cast<unsigned char>(der[1])};
  if ((element.tag & 0x1f) == 0x1f) return std::nullopt;
  if (element.length & 0x80) {
    const std::size_t bytes = element.length & 0x7f;
    if (bytes == 0 || bytes > 4 || der.size() < 2 + bytes) return std::nullopt;
    element.length = 0;
    for (std::size_t i = 0; i < bytes; ++i)
      element.length = element.length << 8 | static_cast<unsigned char>(der[2 + i]);
    element.header += bytes;
  }
  if (der.size() - element.header < element.length) return std::nullopt;
  return element;
}

// The encoded subject of a certificate: the sixth field of its to-be-signed part, or
// the fifth when the version is left out.
std::optional<std::string_view> SubjectOf(std::string_view der, bool trusted_form) {
  auto certificate = ReadElement(der);
  if (!certificate || certificate->tag != 0x30) return std::nullopt;
  // Trust settings follow a trusted certificate; nothing may follow a plain one.
  if (!trusted_form && certificate->Size() != der.size()) return std::nullopt;
  std::string_view body = der.substr(certificate->header, certificate->length);
  auto tbs = ReadElement(body);
  if (!tbs || tbs->tag != 0x30) return std::nullopt;
  std::string_view fields = body.substr(tbs->header, tbs->length);
  constexpr unsigned char kFields[] = {0x02, 0x30, 0x30,
                                       0x30};  // serial, algorithm, issuer, validity
  auto field = ReadElement(fields);
  if (field && field->tag == 0xa0) {
    fields.remove_prefix(field->Size());
    field = ReadElement(fields);
  }
  for (unsigned char tag : kFields) {
    if (!field || field->tag != tag) return std::nullopt;
    fields.remove_prefix(field->Size());
    field = ReadElement(fields);
  }
  if (!field || field->tag != 0x30) return std::nullopt;
  return fields.substr(0, field->Size());
}

bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The form in which the store compares names, made here for the names it is plain for:
// one attribute per part, each an ASCII text of a kind the store folds (its case
// lowered, its spaces trimmed and runs of them made one). Two names that the store takes
// for the same have the same plain form when both have one; a name without one may
// equal any other, and is decoded to be compared.
std::optional<std::string> PlainForm(std::string_view name) {
  auto outer = ReadElement(name);
  if (!outer || outer->tag != 0x30 || outer->Size() != name.size()) return std::nullopt;
  std::string_view parts = name.substr(outer->header, outer->length);
  std::string plain;
  while (!parts.empty()) {
    auto part = ReadElement(parts);  // a set of attributes: only one is plain
    if (!part || part->tag != 0x31) return std::nullopt;
    std::string_view attributes = parts.substr(part->header, part->length);
    parts.remove_prefix(part->Size());
    auto attribute = ReadElement(attributes);
    if (!attribute || attribute->tag != 0x30 || attribute->Size() != attributes.size())
      return std::nullopt;
    std::string_view fields = attributes.substr(attribute->header, attribute->length);
    auto type = ReadElement(fields);
    if (!type || type->tag != 0x06) return std::nullopt;
    plain.append(fields.substr(0, type->Size()));
    fields.remove_prefix(type->Size());
    auto value = ReadElement(fields);
    // UTF8String, PrintableString, T61String, IA5String, VisibleString
    constexpr std::string_view kFolded("\x0c\x13\x14\x16\x1a", 5);
    if (!value || value->Size() != fields.size() || kFolded.find(char(value->tag)) == kFolded.npos)
      return std::nullopt;
    std::string_view text = fields.substr(value->header, value->length);
    for (char c : text)
      if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    std::string folded;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (!IsSpace(text[i])) {
        folded += (text[i] >= 'A' && text[i] <= 'Z') ? char(text[i] - 'A' + 'a') : text[i];
      } else if (!IsSpace(text[i - 1])) {
        folded += ' ';
      }
    }
    plain += std::to_string(folded.size());
    plain += ':';
    plain += folded;
  }
  return plain;
}

bool IsBase64(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/' || c == '=';
}

std::optional<BundleEntry> EntryOf(const std::string& base64, bool trusted_form) {
  const std::size_t padding = base64.size() - base64.find_last_not_of('=') - 1;
  const std::size_t first_pad = base64.find('=');
  if (base64.empty() || base64.size() % 4 != 0 || padding > 2 ||
      (first_pad != std::string::npos && first_pad != base64.size() - padding))
    return std::nullopt;
  BundleEntry entry;
  entry.trusted_form = trusted_form;
  entry.der.resize(base64.size() / 4 * 3);
  const int decoded = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(entry.der.data()),
                                      reinterpret_cast<const unsigned char*>(base64.data()),
                                      static_cast<int>(base64.size()));
  if (decoded < 0 || static_cast<std::size_t>(decoded) < padding) return std::nullopt;
  entry.der.resize(static_cast<std::size_t>(decoded) - padding);
  auto subject = SubjectOf(entry.der, trusted_form);
  if (!subject) return std::nullopt;
  entry.subject_at = static_cast<std::size_t>(subject->data() - entry.der.data());
  entry.subject_size = subject->size();
  entry.plain = PlainForm(*subject);
  return entry;
}

// The certificates of a PEM text, or nothing when the text holds anything but plain
// certificate blocks (keys, revocation lists, encrypted or unusual blocks) or a block
// that does not decode: such a text is left to OpenSSL's reader.
std::optional<std::vector<BundleEntry>> IndexPem(std::string_view text) {
  std::vector<BundleEntry> entries;
  const auto drop = [] { return std::nullopt; };
  std::string label;  // of the open block; empty between blocks
  std::string base64;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.size() > kLongestLine) return drop();
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    if (label.empty()) {
      if (!line.starts_with("-----BEGIN ")) continue;  // text between blocks is skipped
      if (!line.ends_with("-----") || line.size() < 17) return drop();
      label = line.substr(11, line.size() - 16);
      if (label != "CERTIFICATE" && label != "X509 CERTIFICATE" && label != "TRUSTED CERTIFICATE")
        return drop();
      base64.clear();
      continue;
    }
    if (line.starts_with("-----END ")) {
      if (line.substr(9) != label + "-----") return drop();
      auto entry = EntryOf(base64, label == "TRUSTED CERTIFICATE");
      if (!entry) return drop();
      entries.push_back(std::move(*entry));
      label.clear();
      continue;
    }
    if (line.empty()) return drop();
    for (char c : line)
      if (!IsBase64(c)) return drop();
    base64 += line;
  }
  if (!label.empty()) return drop();
  return entries;
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return std::nullopt;
  std::string text;
  char piece[16 * 1024];
  while (const std::size_t n = std::fread(piece, 1, sizeof piece, file.get()))
    text.append(piece, n);
  return text;
}

class BundleIndex {
 public:
  explicit BundleIndex(std::string path) : path_(std::move(path)) {}
  BundleIndex(const BundleIndex&) = delete;
  BundleIndex& operator=(const BundleIndex&) = delete;

  // Puts the bundle's certificates of that subject into the lookup's store.
  void AddMatching(X509_LOOKUP* lookup, X509_LOOKUP_TYPE type, const X509_NAME* name) {
    std::call_once(loaded_, [&] { Load(lookup); });
    if (whole_ || type != X509_LU_X509) return;
    const unsigned char* name_der = nullptr;
    std::size_t name_size = 0;
    if (X509_NAME_get0_der(name, &name_der, &name_size) != 1) return;
    const auto plain =
        PlainForm(std::string_view(reinterpret_cast<const char*>(name_der), name_size));
    std::lock_guard lock(mutex_);
    for (auto& entry : entries_) {
      if (entry.added || (plain && entry.plain && *plain != *entry.plain)) continue;
      if (!entry.subject) {
        const auto* bytes =
            reinterpret_cast<const unsigned char*>(entry.der.data() + entry.subject_at);
        entry.subject.reset(d2i_X509_NAME(nullptr, &bytes, static_cast<long>(entry.subject_size)));
      }
      if (!entry.subject || X509_NAME_cmp(entry.subject.get(), name) != 0) continue;
      entry.added = true;
      const auto* bytes = reinterpret_cast<const unsigned char*>(entry.der.data());
      const auto size = static_cast<long>(entry.der.size());
      X509* certificate = entry.trusted_form ? d2i_X509_AUX(nullptr, &bytes, size)
                                             : d2i_X509(nullptr, &bytes, size);
      if (certificate) {
        X509_STORE_add_cert(X509_LOOKUP_get_store(lookup), certificate);
        X509_free(certificate);
      }
      std::string().swap(entry.der);
    }
  }

 private:
  void Load(X509_LOOKUP* lookup) {
    auto text = ReadFile(path_);
    if (!text) return;  // unreadable: it adds no roots, as with OpenSSL's reader
    if (auto entries = IndexPem(*text)) {
      entries_ = std::move(*entries);
      return;
    }
    whole_ = true;
    X509_load_cert_crl_file(lookup, path_.c_str(), X509_FILETYPE_PEM);
  }

  std::string path_;
  std::once_flag loaded_;
  bool whole_ = false;  // read whole by OpenSSL's reader
  std::mutex mutex_;
  std::vector<BundleEntry> entries_;
};

// The first object of that subject in the store, lent as the store's own lookups lend
// theirs: the caller takes its own reference.
int LendFromStore(X509_STORE* store, X509_LOOKUP_TYPE type, const X509_NAME* name,
                  X509_OBJECT* out) {
  if (!X509_STORE_lock(store)) return 0;
  int found = 0;
  if (X509_OBJECT* object =
          X509_OBJECT_retrieve_by_subject(X509_STORE_get0_objects(store), type, name)) {
    if (X509* certificate = X509_OBJECT_get0_X509(object)) {
      found = X509_OBJECT_set1_X509(out, certificate);
      if (found) X509_free(certificate);
    } else if (X509_CRL* list = X509_OBJECT_get0_X509_CRL(object)) {
      found = X509_OBJECT_set1_X509_CRL(out, list);
      if (found) X509_CRL_free(list);
    }
  }
  X509_STORE_unlock(store);
  return found;
}

int GetBySubject(X509_LOOKUP* lookup, X509_LOOKUP_TYPE type, const X509_NAME* name,
                 X509_OBJECT* out) {
  auto* index = static_cast<BundleIndex*>(X509_LOOKUP_get_method_data(lookup));
  if (!index || !name) return 0;
  // A certificate that does not decode adds nothing and leaves no error behind for the
  // handshake to report.
  ERR_set_mark();
  index->AddMatching(lookup, type, name);
  ERR_pop_to_mark();
  return LendFromStore(X509_LOOKUP_get_store(lookup), type, name, out);
}

X509_LOOKUP_METHOD* IndexedBundleMethod() {
  static X509_LOOKUP_METHOD* const method = [] {
    X509_LOOKUP_METHOD* made = X509_LOOKUP_meth_new("bundle indexed by subject");
    if (!made) return made;
    X509_LOOKUP_meth_set_free(made, [](X509_LOOKUP* lookup) {
      delete static_cast<BundleIndex*>(X509_LOOKUP_get_method_data(lookup));
    });
    X509_LOOKUP_meth_set_get_by_subject(made, GetBySubject);
    return made;
  }();
  return method;
}

}  // namespace

bool AddIndexedBundle(X509_STORE* store, const std::string& path) {
  X509_LOOKUP_METHOD* method = IndexedBundleMethod();
  if (!method) return false;
  X509_LOOKUP* lookup = X509_STORE_add_lookup(store, method);
  if (!lookup) return false;
  delete static_cast<BundleIndex*>(X509_LOOKUP_get_method_data(lookup));
  return X509_LOOKUP_set_method_data(lookup, new BundleIndex(path)) == 1;
}

}  // namespace clarid::http
