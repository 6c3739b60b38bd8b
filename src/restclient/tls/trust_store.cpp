// A lookup of the certificate store that answers from a PEM bundle indexed by subject.
// Each certificate's subject is found by walking the outer frame of its encoding and
// decoding the name alone; the certificate itself is decoded when a chain asks for that
// subject. Whatever the index does not understand plainly, OpenSSL reads as it always
// would, so the roots trusted are those of loading the whole file.
#include "restclient/tls/trust_store.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

// Internals of the library that this file builds on.
namespace clarid::http {
using namespace internal;
}

namespace clarid::http::internal {
namespace {

// OpenSSL's PEM reader takes lines in pieces of this size; a longer line could be read
// differently by it, so such a file goes to that reader.
constexpr std::size_t kLongestLine = 254;

using Name = std::unique_ptr<X509_NAME, decltype(&X509_NAME_free)>;

struct BundleEntry {
  std::size_t body_at = 0, body_size = 0;  // its base64 lines within the bundle's text
  std::size_t size = 0;                    // of its encoding
  bool trusted_form = false;  // "TRUSTED CERTIFICATE": with OpenSSL's trust settings after it
  std::string subject_der;
  std::optional<std::string> plain;        // the subject's plain form, when it has one
  Name subject{nullptr, &X509_NAME_free};  // decoded when its plain form cannot rule it out
  bool added = false;
};

struct Element {
  unsigned char tag = 0;
  std::size_t header = 0;
  std::size_t length = 0;
  std::size_t Size() const { return header + length; }
};

// The tag and length of a DER element at the start of `der`, definite lengths only.
std::optional<Element> readHead(std::string_view der) {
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
  return element;
}

// One whole element at the start of `der`.
std::optional<Element> readElement(std::string_view der) {
  auto element = readHead(der);
  if (!element || der.size() - element->header < element->length) return std::nullopt;
  return element;
}

// The encoded subject of a certificate of `size` bytes, from the first bytes of its
// encoding: the sixth field of its to-be-signed part, or the fifth when the version is
// left out. Nothing when these bytes do not reach the subject's end.
std::optional<std::string_view> subjectOf(std::string_view der, std::size_t size,
                                          bool trusted_form) {
  auto certificate = readHead(der);
  if (!certificate || certificate->tag != 0x30) return std::nullopt;
  // Trust settings follow a trusted certificate; nothing may follow a plain one.
  if (trusted_form ? certificate->Size() > size : certificate->Size() != size) return std::nullopt;
  std::string_view body = der.substr(certificate->header);
  auto tbs = readHead(body);
  if (!tbs || tbs->tag != 0x30 || tbs->Size() > certificate->length) return std::nullopt;
  std::string_view fields = body.substr(tbs->header, tbs->length);
  constexpr unsigned char kFields[] = {0x02, 0x30, 0x30,
                                       0x30};  // serial, algorithm, issuer, validity
  auto field = readElement(fields);
  if (field && field->tag == 0xa0) {
    fields.remove_prefix(field->Size());
    field = readElement(fields);
  }
  for (unsigned char tag : kFields) {
    if (!field || field->tag != tag) return std::nullopt;
    fields.remove_prefix(field->Size());
    field = readElement(fields);
  }
  if (!field || field->tag != 0x30) return std::nullopt;
  return fields.substr(0, field->Size());
}

bool isSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The form in which the store compares names, made here for the names it is plain for:
// one attribute per part, each an ASCII text of a kind the store folds (its case
// lowered, its spaces trimmed and runs of them made one). Two names that the store takes
// for the same have the same plain form when both have one; a name without one may
// equal any other, and is decoded to be compared.
std::optional<std::string> plainForm(std::string_view name) {
  auto outer = readElement(name);
  if (!outer || outer->tag != 0x30 || outer->Size() != name.size()) return std::nullopt;
  std::string_view parts = name.substr(outer->header, outer->length);
  std::string plain;
  while (!parts.empty()) {
    auto part = readElement(parts);  // a set of attributes: only one is plain
    if (!part || part->tag != 0x31) return std::nullopt;
    std::string_view attributes = parts.substr(part->header, part->length);
    parts.remove_prefix(part->Size());
    auto attribute = readElement(attributes);
    if (!attribute || attribute->tag != 0x30 || attribute->Size() != attributes.size())
      return std::nullopt;
    std::string_view fields = attributes.substr(attribute->header, attribute->length);
    auto type = readElement(fields);
    if (!type || type->tag != 0x06) return std::nullopt;
    plain.append(fields.substr(0, type->Size()));
    fields.remove_prefix(type->Size());
    auto value = readElement(fields);
    // UTF8String, PrintableString, T61String, IA5String, VisibleString
    constexpr std::string_view kFolded("\x0c\x13\x14\x16\x1a", 5);
    if (!value || value->Size() != fields.size() || kFolded.find(char(value->tag)) == kFolded.npos)
      return std::nullopt;
    std::string_view text = fields.substr(value->header, value->length);
    for (char c : text)
      if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    std::string folded;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (!isSpace(text[i])) {
        folded += (text[i] >= 'A' && text[i] <= 'Z') ? char(text[i] - 'A' + 'a') : text[i];
      } else if (!isSpace(text[i - 1])) {
        folded += ' ';
      }
    }
    plain += std::to_string(folded.size());
    plain += ':';
    plain += folded;
  }
  return plain;
}

// The bytes of base64 lines (checked already), from at most `limit` characters of them.
std::string decoded(std::string_view lines, std::size_t limit) {
  std::string base64;
  base64.reserve(std::min(lines.size(), limit));
  while (!lines.empty() && base64.size() < limit) {
    const std::size_t end = std::min(lines.find('\n'), lines.size());
    std::string_view line = lines.substr(0, end);
    lines.remove_prefix(std::min(end + 1, lines.size()));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    base64.append(line.substr(0, limit - base64.size()));
  }
  base64.resize(base64.size() / 4 * 4);
  std::size_t padding = 0;
  while (padding < base64.size() && base64[base64.size() - 1 - padding] == '=') ++padding;
  std::string der(base64.size() / 4 * 3, '\0');
  const int decoded = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(der.data()),
                                      reinterpret_cast<const unsigned char*>(base64.data()),
                                      static_cast<int>(base64.size()));
  der.resize(decoded < 0 ? 0 : static_cast<std::size_t>(decoded) - padding);
  return der;
}

// A subject lies well within the first bytes of a certificate; these characters of
// base64 are decoded to find it (all of them when it lies further).
constexpr std::size_t kSubjectWindow = 640;

// Finds the subject of the certificate whose checked base64 lines `entry` points at.
bool indexSubject(std::string_view text, BundleEntry& entry) {
  const std::string_view lines = text.substr(entry.body_at, entry.body_size);
  std::string der = decoded(lines, kSubjectWindow);
  auto subject = subjectOf(der, entry.size, entry.trusted_form);
  if (!subject && der.size() < entry.size) {
    der = decoded(lines, std::string_view::npos);
    subject = subjectOf(der, entry.size, entry.trusted_form);
  }
  if (!subject) return false;
  entry.subject_der = *subject;
  entry.plain = plainForm(*subject);
  return true;
}

constexpr auto kBase64Digit = [] {
  std::array<bool, 256> digits{};
  for (int c = 0; c < 256; ++c)
    digits[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == '+' || c == '/';
  return digits;
}();

// The certificates of a PEM text, or nothing when the text holds anything but plain
// certificate blocks (keys, revocation lists, encrypted or unusual blocks) or a block
// that is not clean base64 of a certificate's frame: such a text is left to OpenSSL's
// reader.
std::optional<std::vector<BundleEntry>> indexPem(std::string_view text) {
  std::vector<BundleEntry> entries;
  std::string_view label;  // of the open block; empty between blocks
  std::size_t digits = 0, pads = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    const std::size_t line_at = at;
    at = std::min(end + 1, text.size());
    if (line.size() > kLongestLine) return std::nullopt;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    if (label.empty()) {
      if (!line.starts_with("-----BEGIN ")) continue;  // text between blocks is skipped
      if (!line.ends_with("-----") || line.size() < 17) return std::nullopt;
      label = line.substr(11, line.size() - 16);
      if (label != "CERTIFICATE" && label != "X509 CERTIFICATE" && label != "TRUSTED CERTIFICATE")
        return std::nullopt;
      entries.emplace_back();
      entries.back().body_at = at;
      entries.back().trusted_form = label == "TRUSTED CERTIFICATE";
      digits = pads = 0;
      continue;
    }
    if (line.starts_with("-----END ")) {
      if (line.substr(9, label.size()) != label || line.substr(9 + label.size()) != "-----")
        return std::nullopt;
      auto& entry = entries.back();
      if ((digits + pads) % 4 != 0 || digits + pads == 0 || pads > 2) return std::nullopt;
      entry.body_size = line_at - entry.body_at;
      entry.size = (digits + pads) / 4 * 3 - pads;
      if (!indexSubject(text, entry)) return std::nullopt;
      label = {};
      continue;
    }
    // Padding ends the text: a line may end in it, and only padding may follow.
    if (line.empty()) return std::nullopt;
    std::size_t line_pads = 0;
    while (line_pads < line.size() && line[line.size() - 1 - line_pads] == '=') ++line_pads;
    const std::string_view line_digits = line.substr(0, line.size() - line_pads);
    if (pads > 0 && !line_digits.empty()) return std::nullopt;
    bool clean = true;
    for (char c : line_digits) clean &= kBase64Digit[static_cast<unsigned char>(c)];
    if (!clean) return std::nullopt;
    digits += line_digits.size();
    pads += line_pads;
  }
  if (!label.empty()) return std::nullopt;
  return entries;
}

// The bundle's text, read in one go (a copy, not a mapping: a file rewritten in place
// must not take a long-lived client down).
struct BundleFile {
  bool opened = false;
  bool regular = false;  // anything else is read as OpenSSL reads it
  std::string text;
};

BundleFile readBundle(const std::string& path) {
  BundleFile file;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return file;
  file.opened = true;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    file.regular = true;
    file.text.resize(static_cast<std::size_t>(status.st_size));
    std::size_t got = 0;
    while (got < file.text.size()) {
      const ssize_t n = ::read(fd, file.text.data() + got, file.text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    file.text.resize(got);
  }
  ::close(fd);
  return file;
}

// The bundles being read on threads of their own. A process may end while one is read
// (a call that failed at once); a handler at exit waits for them, so that no reader is
// cut off halfway or meets OpenSSL's clean-up at exit (registered after OpenSSL's own
// handler, it runs before it).
class Readers {
 public:
  static void Started() {
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(WaitForAll); });
    std::lock_guard lock(mutex_);
    ++running_;
  }
  static void Finished() {
    std::lock_guard lock(mutex_);
    if (--running_ == 0) done_.notify_all();
  }

 private:
  static void WaitForAll() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [] { return running_ == 0; });
  }
  static inline std::mutex mutex_;
  static inline std::condition_variable done_;
  static inline int running_ = 0;
};

class BundleIndex {
 public:
  // The bundle is read and indexed on a thread of its own from here on, beside the
  // connection and the first steps of the handshake; the first lookup waits for it (or
  // reads it, when no thread could be started).
  explicit BundleIndex(std::string path) : path_(std::move(path)) {
    Readers::Started();
    try {
      std::promise<void> done;
      read_elsewhere_ = done.get_future();
      // Detached, so that nothing of it is left once it ends; its object waits for it.
      std::thread([this, done = std::move(done)]() mutable {
        try {
          std::call_once(indexed_, [this] { Index(); });
        } catch (const std::exception&) {
          // out of memory: the first lookup tries again on its own thread
        }
        done.set_value();  // this object is not touched after this
        Readers::Finished();
      }).detach();
    } catch (const std::exception&) {  // no thread: the first lookup reads the bundle
      Readers::Finished();
    }
  }
  ~BundleIndex() {
    if (read_elsewhere_.valid()) read_elsewhere_.wait();
  }
  BundleIndex(const BundleIndex&) = delete;
  BundleIndex& operator=(const BundleIndex&) = delete;

  // Puts the bundle's certificates of that subject into the lookup's store.
  void AddMatching(X509_LOOKUP* lookup, X509_LOOKUP_TYPE type, const X509_NAME* name) {
    std::call_once(indexed_, [this] { Index(); });
    // OpenSSL's reader runs on the caller's thread, only when a chain asks.
    std::call_once(read_whole_, [&] {
      if (whole_) X509_load_cert_crl_file(lookup, path_.c_str(), X509_FILETYPE_PEM);
    });
    if (whole_ || type != X509_LU_X509) return;
    const unsigned char* name_der = nullptr;
    std::size_t name_size = 0;
    if (X509_NAME_get0_der(name, &name_der, &name_size) != 1) return;
    const auto plain =
        plainForm(std::string_view(reinterpret_cast<const char*>(name_der), name_size));
    std::lock_guard lock(mutex_);
    for (auto& entry : entries_) {
      if (entry.added || (plain && entry.plain && *plain != *entry.plain)) continue;
      if (!entry.subject) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(entry.subject_der.data());
        entry.subject.reset(
            d2i_X509_NAME(nullptr, &bytes, static_cast<long>(entry.subject_der.size())));
      }
      if (!entry.subject || X509_NAME_cmp(entry.subject.get(), name) != 0) continue;
      entry.added = true;
      const std::string der =
          decoded(std::string_view(file_.text).substr(entry.body_at, entry.body_size),
                  std::string_view::npos);
      const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
      const auto size = static_cast<long>(der.size());
      X509* certificate = entry.trusted_form ? d2i_X509_AUX(nullptr, &bytes, size)
                                             : d2i_X509(nullptr, &bytes, size);
      if (certificate) {
        X509_STORE_add_cert(X509_LOOKUP_get_store(lookup), certificate);
        X509_free(certificate);
      }
    }
  }

 private:
  void Index() {
    file_ = readBundle(path_);
    if (!file_.opened) return;  // it adds no roots, as with OpenSSL's reader
    if (auto entries = file_.regular ? indexPem(file_.text) : std::nullopt) {
      entries_ = std::move(*entries);
      return;
    }
    whole_ = true;
  }

  std::string path_;
  std::once_flag indexed_;
  std::once_flag read_whole_;
  bool whole_ = false;  // read whole by OpenSSL's reader
  BundleFile file_;     // whose certificates are decoded when asked for
  std::mutex mutex_;
  std::vector<BundleEntry> entries_;
  std::future<void> read_elsewhere_;  // ready once the reader is done with this object
};

// The first object of that subject in the store, lent as the store's own lookups lend
// theirs: the caller takes its own reference.
int lendFromStore(X509_STORE* store, X509_LOOKUP_TYPE type, const X509_NAME* name,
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

int getBySubject(X509_LOOKUP* lookup, X509_LOOKUP_TYPE type, const X509_NAME* name,
                 X509_OBJECT* out) {
  auto* index = static_cast<BundleIndex*>(X509_LOOKUP_get_method_data(lookup));
  if (!index || !name) return 0;
  // A certificate that does not decode adds nothing and leaves no error behind for the
  // handshake to report.
  ERR_set_mark();
  index->AddMatching(lookup, type, name);
  ERR_pop_to_mark();
  return lendFromStore(X509_LOOKUP_get_store(lookup), type, name, out);
}

X509_LOOKUP_METHOD* indexedBundleMethod() {
  static X509_LOOKUP_METHOD* const method = [] {
    X509_LOOKUP_METHOD* made = X509_LOOKUP_meth_new("bundle indexed by subject");
    if (!made) return made;
    X509_LOOKUP_meth_set_free(made, [](X509_LOOKUP* lookup) {
      delete static_cast<BundleIndex*>(X509_LOOKUP_get_method_data(lookup));
    });
    X509_LOOKUP_meth_set_get_by_subject(made, getBySubject);
    return made;
  }();
  return method;
}

}  // namespace

bool AddIndexedBundle(X509_STORE* store, const std::string& path) {
  X509_LOOKUP_METHOD* method = indexedBundleMethod();
  if (!method) return false;
  X509_LOOKUP* lookup = X509_STORE_add_lookup(store, method);
  if (!lookup) return false;
  delete static_cast<BundleIndex*>(X509_LOOKUP_get_method_data(lookup));
  return X509_LOOKUP_set_method_data(lookup, new BundleIndex(path)) == 1;
}

}  // namespace clarid::http::internal
