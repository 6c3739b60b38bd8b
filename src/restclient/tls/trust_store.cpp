// A lookup of the certificate store that answers from a PEM bundle indexed by subject.
// Each certificate's encoding is walked and checked to be one that OpenSSL's decoder
// takes, and its subject found in it; the certificate itself is decoded when a chain
// asks for that subject. A certificate in any other form OpenSSL decodes at once, and
// whatever else the index does not understand plainly, OpenSSL reads as it always
// would, so the roots trusted are those of loading the whole file.
#include "restclient/tls/trust_store.hpp"

#include <openssl/err.h>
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

namespace clarid::http_internal {
namespace {

// OpenSSL's PEM reader takes lines in pieces of 254 characters, their line feed
// included; a longer line could be read differently by it, so such a file goes to that
// reader.
constexpr std::size_t kLongestLine = 253;

using Name = std::unique_ptr<X509_NAME, decltype(&X509_NAME_free)>;

struct BundleEntry {
  std::size_t der_at = 0, der_size = 0;  // its encoding in the indexed text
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

// The elements of a DER encoding, read in their strict form only: a definite length in
// the fewest bytes.
class DerReader {
 public:
  explicit DerReader(std::string_view der) : rest_(der) {}
  bool Done() const { return rest_.empty(); }
  unsigned char NextTag() const { return rest_.empty() ? 0 : rest_[0]; }
  bool Next(unsigned char tag) const { return !rest_.empty() && NextTag() == tag; }
  // The contents of the next element when it has this tag; nothing otherwise.
  std::optional<std::string_view> Take(unsigned char tag) {
    if (rest_.size() < 2 || static_cast<unsigned char>(rest_[0]) != tag) return std::nullopt;
    std::size_t header = 2, length = static_cast<unsigned char>(rest_[1]);
    if (length & 0x80) {
      const std::size_t bytes = length & 0x7f;
      if (bytes == 0 || bytes > 3 || rest_.size() < 2 + bytes || rest_[2] == 0) return std::nullopt;
      length = 0;
      for (std::size_t i = 0; i < bytes; ++i)
        length = length << 8 | static_cast<unsigned char>(rest_[2 + i]);
      if (length < 0x80) return std::nullopt;
      header += bytes;
    }
    if (rest_.size() - header < length) return std::nullopt;
    taken_ = rest_.substr(0, header + length);
    rest_.remove_prefix(header + length);
    return taken_.substr(header);
  }
  std::string_view Taken() const { return taken_; }  // the last element taken, whole

 private:
  std::string_view rest_;
  std::string_view taken_;
};

bool isSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The checks of OpenSSL's decoder on the primitive fields, for the forms the index takes.
bool validObject(std::string_view id) {
  if (id.empty() || (id.back() & 0x80)) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    if (static_cast<unsigned char>(id[i]) == 0x80 && (i == 0 || !(id[i - 1] & 0x80))) return false;
  }
  return true;
}
bool positiveInteger(std::optional<std::string_view> value) {
  return value && !value->empty() && !((*value)[0] & 0x80) &&
         !(value->size() > 1 && (*value)[0] == 0 && !((*value)[1] & 0x80));
}
bool wholeBytesOfBits(std::optional<std::string_view> bits) {
  return bits && !bits->empty() && (*bits)[0] == 0;
}

// An algorithm and its parameters: none, a null, an identifier or a sequence.
bool takeAlgorithm(DerReader& fields) {
  auto algorithm = fields.Take(0x30);
  if (!algorithm) return false;
  DerReader parts(*algorithm);
  auto id = parts.Take(0x06);
  if (!id || !validObject(*id)) return false;
  if (parts.Next(0x05)) {
    auto null = parts.Take(0x05);
    if (!null || !null->empty()) return false;
  } else if (parts.Next(0x06)) {
    auto parameter = parts.Take(0x06);
    if (!parameter || !validObject(*parameter)) return false;
  } else if (parts.Next(0x30) && !parts.Take(0x30)) {
    return false;
  }
  return parts.Done();
}

// Printable ASCII; in a UTF8String also the other characters in their strict UTF-8 form
// (the shortest, no surrogate, nothing beyond U+10FFFF), all of which OpenSSL takes.
bool plainText(std::optional<std::string_view> text, bool utf8) {
  if (!text || text->empty()) return false;
  for (std::size_t i = 0; i < text->size();) {
    const auto c = static_cast<unsigned char>((*text)[i]);
    if ((c >= 0x20 && c < 0x7f) || isSpace(c)) {
      ++i;
      continue;
    }
    // The lead byte gives the length and the range of the byte after it.
    const std::size_t length = c >= 0xc2 && c <= 0xdf   ? 2
                               : c >= 0xe0 && c <= 0xef ? 3
                               : c >= 0xf0 && c <= 0xf4 ? 4
                                                        : 0;
    const unsigned char low = c == 0xe0 ? 0xa0 : c == 0xf0 ? 0x90 : 0x80;
    const unsigned char high = c == 0xed ? 0x9f : c == 0xf4 ? 0x8f : 0xbf;
    if (!utf8 || length == 0 || i + length > text->size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>((*text)[i + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xbf)) return false;
    }
    i += length;
  }
  return true;
}

// A name whose values are all plain text in string types that OpenSSL takes in a name;
// it decodes any other name to tell.
bool takeName(DerReader& fields) {
  auto name = fields.Take(0x30);
  if (!name) return false;
  DerReader parts(*name);
  bool plain = !parts.Done();
  while (plain && !parts.Done()) {
    auto part = parts.Take(0x31);
    plain = part && !part->empty();
    DerReader attributes(plain ? *part : std::string_view());
    while (plain && !attributes.Done()) {
      auto attribute = attributes.Take(0x30);
      DerReader pair(attribute ? *attribute : std::string_view());
      auto type = pair.Take(0x06);
      // UTF8String, PrintableString, T61String, IA5String
      constexpr std::string_view kTexts("\x0c\x13\x14\x16", 4);
      const unsigned char tag = pair.NextTag();
      auto value =
          kTexts.find(static_cast<char>(tag)) != kTexts.npos ? pair.Take(tag) : std::nullopt;
      plain = type && validObject(*type) && plainText(value, tag == 0x0c) && pair.Done();
    }
  }
  if (plain) return true;
  const auto* bytes = reinterpret_cast<const unsigned char*>(fields.Taken().data());
  Name decoded(d2i_X509_NAME(nullptr, &bytes, static_cast<long>(fields.Taken().size())),
               &X509_NAME_free);
  return decoded != nullptr;
}

bool takeValidity(DerReader& fields) {
  auto validity = fields.Take(0x30);
  if (!validity) return false;
  DerReader times(*validity);
  for (int i = 0; i < 2; ++i) {
    auto utc = times.Next(0x17) ? times.Take(0x17) : std::nullopt;
    auto generalized = times.Next(0x18) ? times.Take(0x18) : std::nullopt;
    if (!(utc && utc->size() == 13) && !(generalized && generalized->size() == 15)) return false;
  }
  return times.Done();
}

bool takeExtensions(DerReader& fields) {
  auto tagged = fields.Take(0xa3);
  DerReader outer(tagged ? *tagged : std::string_view());
  auto list = outer.Take(0x30);
  if (!list || list->empty() || !outer.Done()) return false;
  DerReader extensions(*list);
  while (!extensions.Done()) {
    auto extension = extensions.Take(0x30);
    if (!extension) return false;
    DerReader parts(*extension);
    auto id = parts.Take(0x06);
    if (!id || !validObject(*id)) return false;
    if (parts.Next(0x01)) {
      auto critical = parts.Take(0x01);
      if (!critical || *critical != "\xff") return false;
    }
    if (!parts.Take(0x04) || !parts.Done()) return false;
  }
  return true;
}

// The encoded subject of a certificate that OpenSSL decodes for sure: its fields in strict
// DER and in the forms that its decoder takes, nothing after it. Nothing otherwise, for
// OpenSSL to decode it and tell.
std::optional<std::string_view> surelyDecodedSubject(std::string_view der) {
  DerReader outer(der);
  auto certificate = outer.Take(0x30);
  if (!certificate || !outer.Done()) return std::nullopt;
  DerReader parts(*certificate);
  auto signed_part = parts.Take(0x30);
  if (!signed_part || !takeAlgorithm(parts) || !wholeBytesOfBits(parts.Take(0x03)) || !parts.Done())
    return std::nullopt;
  DerReader fields(*signed_part);
  if (fields.Next(0xa0)) {
    auto version = fields.Take(0xa0);
    DerReader number(version ? *version : std::string_view());
    if (!positiveInteger(number.Take(0x02)) || !number.Done()) return std::nullopt;
  }
  if (!positiveInteger(fields.Take(0x02)) || !takeAlgorithm(fields) || !takeName(fields) ||
      !takeValidity(fields) || !takeName(fields))
    return std::nullopt;
  const std::string_view subject = fields.Taken();
  auto key = fields.Take(0x30);
  DerReader key_parts(key ? *key : std::string_view());
  if (!key || !takeAlgorithm(key_parts) || !wholeBytesOfBits(key_parts.Take(0x03)) ||
      !key_parts.Done())
    return std::nullopt;
  if (fields.Next(0xa3) && !takeExtensions(fields)) return std::nullopt;
  if (!fields.Done()) return std::nullopt;
  return subject;
}

// The certificate of a block's bytes, decoded as OpenSSL's PEM reader decodes it: a trusted
// certificate with the trust settings after it, anything after a plain one ignored.
X509* decodeCertificate(std::string_view der, bool trusted_form) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
  const auto size = static_cast<long>(der.size());
  return trusted_form ? d2i_X509_AUX(nullptr, &bytes, size) : d2i_X509(nullptr, &bytes, size);
}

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
  plain.reserve(name.size());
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
    // The identifier's bytes, not its header: a length in long form is the same name.
    plain += std::to_string(type->length);
    plain += ':';
    plain.append(fields.substr(type->header, type->length));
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
    const std::size_t folded_at = plain.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (!isSpace(text[i])) {
        plain += (text[i] >= 'A' && text[i] <= 'Z') ? char(text[i] - 'A' + 'a') : text[i];
      } else if (!isSpace(text[i - 1])) {
        plain += ' ';
      }
    }
    plain.insert(folded_at, std::to_string(plain.size() - folded_at) + ':');
  }
  return plain;
}

// Finds the subject of the certificate of `entry`. A certificate in a form that the
// index does not check is decoded by OpenSSL, as its reader would: one that it refuses
// makes that reader refuse the whole file.
bool indexSubject(std::string_view der, BundleEntry& entry) {
  if (auto subject = entry.trusted_form ? std::nullopt : surelyDecodedSubject(der)) {
    entry.subject_der = *subject;
  } else {
    const std::unique_ptr<X509, decltype(&X509_free)> certificate(
        decodeCertificate(der, entry.trusted_form), &X509_free);
    const unsigned char* name_der = nullptr;
    std::size_t name_size = 0;
    if (!certificate ||
        X509_NAME_get0_der(X509_get_subject_name(certificate.get()), &name_der, &name_size) != 1)
      return false;
    entry.subject_der.assign(reinterpret_cast<const char*>(name_der), name_size);
  }
  entry.plain = plainForm(entry.subject_der);
  return true;
}

// The value of each base64 digit, and kNotBase64 for every other character.
constexpr unsigned char kNotBase64 = 64;
constexpr auto kBase64Value = [] {
  std::array<unsigned char, 256> values{};
  values.fill(kNotBase64);
  constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < kDigits.size(); ++i)
    values[static_cast<unsigned char>(kDigits[i])] = static_cast<unsigned char>(i);
  return values;
}();

// Decodes the digits of a block's base64 lines as they are read, to `out` on. Each group
// of four digits gives three bytes, so a text decoded into its own buffer is only ever
// written behind where it is read.
class Base64Decoder {
 public:
  explicit Base64Decoder(char* out) : out_(out) {}

  // False when `digits` (of one line) holds a character that is not a base64 digit.
  bool Add(std::string_view digits) {
    std::size_t first = 0;  // of the digits that the loop below decodes one by one
    // Lines of base64 mostly hold whole groups of four: a group at a time.
    auto value = [&](std::size_t i) -> unsigned long {
      return kBase64Value[static_cast<unsigned char>(digits[i])];
    };
    for (; digits_ % 4 == 0 && first + 4 <= digits.size(); first += 4, digits_ += 4) {
      const unsigned long a = value(first), b = value(first + 1), c = value(first + 2),
                          d = value(first + 3);
      if ((a | b | c | d) & kNotBase64) return false;
      Put(a << 18 | b << 12 | c << 6 | d, 3);
    }
    for (; first < digits.size(); ++first) {
      const unsigned long digit = value(first);
      if (digit == kNotBase64) return false;
      bits_ = bits_ << 6 | digit;
      if (++digits_ % 4 == 0) {
        Put(bits_, 3);
        bits_ = 0;
      }
    }
    return true;
  }

  // Ends the text with its last group short of `pads` digits; false when the digits and
  // the padding do not make whole groups.
  bool Finish(std::size_t pads) {
    if ((digits_ + pads) % 4 != 0 || digits_ + pads == 0 || pads > 2) return false;
    if (pads > 0) Put(bits_ << 6 * pads, 3 - pads);
    return true;
  }
  std::size_t Size() const { return size_; }

 private:
  // The first `count` of the three bytes of a group of four digits.
  void Put(unsigned long group, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
      out_[size_++] = static_cast<char>(group >> (16 - 8 * i));
  }

  char* out_;
  std::size_t size_ = 0;
  std::size_t digits_ = 0;
  unsigned long bits_ = 0;  // of the digits of an unfinished group of four
};
// The certificates of a PEM text, or nothing when the text holds anything but plain
// certificate blocks (keys, revocation lists, encrypted or unusual blocks) or a block
// that is not clean base64: such a text is left to OpenSSL's reader. The text becomes
// the encodings of the certificates, decoded in its own buffer (no new pages to touch).
std::optional<std::vector<BundleEntry>> indexPem(std::string& text) {
  std::vector<BundleEntry> entries;
  std::size_t decoded = 0;             // the bytes of the text that hold encodings now
  std::string_view label;              // of the open block; empty between blocks
  std::optional<Base64Decoder> block;  // of the open block
  std::size_t pads = 0;
  std::size_t at = 0;
  // OpenSSL's reader drops a byte order mark from the first line of its search for a
  // block: the file's first line, and each one after a block.
  bool searching = true;
  const std::string_view lines = text;
  while (at < lines.size()) {
    const std::size_t end = std::min(lines.find('\n', at), lines.size());
    std::string_view line = lines.substr(at, end - at);
    at = std::min(end + 1, lines.size());
    if (line.size() > kLongestLine) return std::nullopt;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    if (label.empty()) {
      if (searching && line.starts_with("\xef\xbb\xbf")) line.remove_prefix(3);
      searching = false;
      // OpenSSL's reader sees a line only up to a NUL byte, and one that starts with it
      // as the file's end (inside a block, any such line is no base64 either).
      if (line.find('\0') != line.npos) return std::nullopt;
      if (!line.starts_with("-----BEGIN ")) continue;  // text between blocks is skipped
      if (!line.ends_with("-----") || line.size() < 17) return std::nullopt;
      // The label as a constant: the line is overwritten by what it begins.
      for (std::string_view known : {"CERTIFICATE", "X509 CERTIFICATE", "TRUSTED CERTIFICATE"})
        if (line.substr(11, line.size() - 16) == known) label = known;
      if (label.empty()) return std::nullopt;
      entries.emplace_back();
      entries.back().trusted_form = label == "TRUSTED CERTIFICATE";
      entries.back().der_at = decoded;
      block.emplace(text.data() + decoded);
      pads = 0;
      continue;
    }
    if (line.starts_with("-----END ")) {
      if (line.substr(9, label.size()) != label || line.substr(9 + label.size()) != "-----")
        return std::nullopt;
      auto& entry = entries.back();
      if (!block->Finish(pads)) return std::nullopt;
      entry.der_size = block->Size();
      decoded += entry.der_size;
      if (!indexSubject(lines.substr(entry.der_at, entry.der_size), entry)) return std::nullopt;
      label = {};
      searching = true;
      continue;
    }
    // Padding ends the text: a line may end in it, and only padding may follow.
    if (line.empty()) return std::nullopt;
    std::size_t line_pads = 0;
    while (line_pads < line.size() && line[line.size() - 1 - line_pads] == '=') ++line_pads;
    const std::string_view line_digits = line.substr(0, line.size() - line_pads);
    if (pads > 0 && !line_digits.empty()) return std::nullopt;
    if (!block->Add(line_digits)) return std::nullopt;
    pads += line_pads;
  }
  if (!label.empty()) return std::nullopt;
  text.resize(decoded);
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
      X509* certificate = decodeCertificate(
          std::string_view(file_.text).substr(entry.der_at, entry.der_size), entry.trusted_form);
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

}  // namespace clarid::http_internal
