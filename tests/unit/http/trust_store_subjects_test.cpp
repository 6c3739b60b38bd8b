// Which roots the indexed bundle finds for a subject, against which OpenSSL finds when it
// reads the whole file: names in the string types a store folds alike, in other case and
// spacing, with parts of several attributes, subjects that several roots share, over the
// system's bundle and over bundles made here, some of them such that OpenSSL's reader
// refuses the whole file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/trust_bundles.hpp"

namespace clarid::testsupport {
namespace {

constexpr const char* kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";

std::string Utf16(std::string_view ascii_or_latin1) {
  std::string wide;
  for (unsigned char c : ascii_or_latin1) wide += {'\0', static_cast<char>(c)};
  return wide;
}

Attribute Cn(int type, std::string text, bool joins = false) {
  return {NID_commonName, type, std::move(text), joins};
}
Attribute O(int type, std::string text, bool joins = false) {
  return {NID_organizationName, type, std::move(text), joins};
}
constexpr int kPrintable = V_ASN1_PRINTABLESTRING;
constexpr int kUtf8 = V_ASN1_UTF8STRING;
constexpr int kT61 = V_ASN1_T61STRING;
constexpr int kBmp = V_ASN1_BMPSTRING;

// The roots of the crafted bundles, by the subject each was made with.
const std::vector<std::pair<std::string, std::vector<Attribute>>> kRoots = {
    {"printable", {Cn(kPrintable, "Clarid Root"), O(kPrintable, "Clarid Test")}},
    {"utf8 spaced", {Cn(kUtf8, " Clarid   Spaced  Root "), O(kUtf8, "Clarid Test")}},
    {"t61", {Cn(kT61, "Clarid T61 Root")}},
    {"bmp", {Cn(kBmp, Utf16("Clarid BMP Root"))}},
    {"utf8 beyond ascii", {Cn(kUtf8, "Clarid Wurzel \xc3\x84")}},
    {"multi-valued", {Cn(kPrintable, "Clarid Multi"), O(kPrintable, "Clarid Test", true)}},
    {"twin one", {Cn(kPrintable, "Clarid Twin")}},
    {"twin two", {Cn(kUtf8, "clarid twin")}},
    {"numeric serial",
     {Cn(kPrintable, "Clarid Root"), {NID_serialNumber, V_ASN1_NUMERICSTRING, "42"}}},
};

// Subjects asked for besides the roots' own: each names the roots OpenSSL takes it for.
const std::vector<std::pair<std::string, std::vector<Attribute>>> kQueries = {
    {"printable in other types and case",
     {Cn(kUtf8, "CLARID ROOT"), O(kBmp, Utf16("clarid test"))}},
    {"printable with a T61 part", {Cn(kT61, "clarid root"), O(kPrintable, "Clarid  Test ")}},
    {"spaced, spaces made one",
     {Cn(kPrintable, "clarid spaced root"), O(kPrintable, "CLARID TEST")}},
    {"t61 as BMP", {Cn(kBmp, Utf16("clarid t61 root"))}},
    {"bmp as printable", {Cn(kPrintable, "CLARID BMP ROOT")}},
    {"beyond ascii, same case", {Cn(kUtf8, "clarid wurzel \xc3\x84")}},
    {"beyond ascii, other case", {Cn(kUtf8, "Clarid Wurzel \xc3\xa4")}},
    {"beyond ascii as BMP", {Cn(kBmp, Utf16("CLARID WURZEL \xc4"))}},
    {"multi-valued, other order", {O(kUtf8, "clarid test"), Cn(kUtf8, "clarid multi", true)}},
    {"multi-valued, as two parts", {Cn(kPrintable, "Clarid Multi"), O(kPrintable, "Clarid Test")}},
    {"twins", {Cn(kBmp, Utf16("CLARID TWIN"))}},
    {"serial as printable", {Cn(kPrintable, "Clarid Root"), {NID_serialNumber, kPrintable, "42"}}},
    {"no such root", {Cn(kPrintable, "Clarid Nobody")}},
    {"empty", {}},
};

// The twins' name with a length in long form where the short one would do: the same name
// for OpenSSL.
const std::string kTwinsLongLength(
    "\x30\x17\x31\x15\x30\x13\x06\x81\x03\x55\x04\x03\x13\x0b"
    "Clarid Twin",
    25);

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Replaces every occurrence of `from` (of the same size as `to`) in `der`.
std::string Patched(std::string der, std::string_view from, std::string_view to) {
  for (auto at = der.find(from); at != der.npos; at = der.find(from, at + to.size())) {
    der.replace(at, from.size(), to);
  }
  return der;
}

class Roots {
 public:
  Roots() {
    long serial = 1;
    for (const auto& [label, attributes] : kRoots) {
      key_.push_back(MakeKey());
      const Name subject = MakeName(attributes);
      der_[label] = DerOf(MakeRoot(subject.get(), key_.back().get(), serial++).get());
    }
    // First, so that no other lookup has put the twins into the store already.
    queries_.push_back(NameFromDer(kTwinsLongLength));
    for (const auto& [label, attributes] : kQueries) queries_.push_back(MakeName(attributes));
    for (const auto& [label, attributes] : kRoots) queries_.push_back(MakeName(attributes));
    visible_key_ = MakeKey();
    const Name visible = MakeName({Cn(kPrintable, "Clarid Visible")});
    visible_der_ = DerOf(MakeRoot(visible.get(), visible_key_.get(), serial++).get());
    const Name patched = MakeName({Cn(kUtf8, "Clarid Patched wxyz")});
    patched_der_ = DerOf(MakeRoot(patched.get(), visible_key_.get(), serial++).get());
    const Name negative = MakeName({Cn(kPrintable, "Clarid Negative")});
    negative_der_ = DerOf(MakeRoot(negative.get(), visible_key_.get(), -5).get());
    queries_.push_back(MakeName({Cn(kPrintable, "Clarid Negative")}));
  }
  const std::string& Der(const std::string& label) const { return der_.at(label); }
  // Every root in PEM, in the order of kRoots.
  std::string All() const {
    std::string pem;
    for (const auto& [label, attributes] : kRoots) pem += Pem(der_.at(label));
    return pem;
  }
  // A root whose subject is written as a VisibleString, which OpenSSL does not decode in
  // a name, and one with a negative serial number.
  const std::string& VisibleDer() const { return visible_der_; }
  const std::string& NegativeDer() const { return negative_der_; }
  // A root whose subject, a UTF8String, ends in "wxyz" where these bytes go instead.
  std::string Utf8Patched(std::string_view bytes) const {
    return Patched(patched_der_, "Clarid Patched wxyz", "Clarid Patched " + std::string(bytes));
  }
  std::vector<const X509_NAME*> Queries() const {
    std::vector<const X509_NAME*> names;
    for (const auto& name : queries_) names.push_back(name.get());
    return names;
  }

 private:
  std::vector<Key> key_;
  Key visible_key_{nullptr, &EVP_PKEY_free};
  std::map<std::string, std::string> der_;
  std::string visible_der_, negative_der_, patched_der_;
  std::vector<Name> queries_;
};

const Roots& TheRoots() {
  static const Roots* roots = new Roots();
  return *roots;
}

std::string System() { return FileText(kSystemBundle); }

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// A bundle whose first BEGIN line is padded to `width` characters and whose lines of
// base64 are `body_width` long.
std::string PaddedBeginLine(std::size_t width, std::size_t body_width) {
  std::string pem = Pem(TheRoots().Der("printable"), "CERTIFICATE", body_width);
  pem.insert(pem.find('\n'), width - pem.find('\n'), ' ');
  return pem + TheRoots().All();
}

// The root in the form that carries trust settings after it: for servers, or none and
// then these bytes where the settings would be.
std::string TrustedForm(std::string_view der, std::string_view instead_of_settings = "") {
  const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
  Certificate root(d2i_X509(nullptr, &bytes, static_cast<long>(der.size())), &X509_free);
  if (instead_of_settings.empty()) X509_add1_trust_object(root.get(), OBJ_nid2obj(NID_server_auth));
  unsigned char* out = nullptr;
  const int size = i2d_X509_AUX(root.get(), &out);
  std::string trusted(reinterpret_cast<const char*>(out), size > 0 ? size : 0);
  OPENSSL_free(out);
  return Pem(trusted.append(instead_of_settings), "TRUSTED CERTIFICATE");
}

const std::string kBom = "\xef\xbb\xbf";
// basicConstraints' type, and the same with an invalid encoding of an object identifier.
const std::string kConstraintsOid("\x06\x03\x55\x1d\x13", 5);
const std::string kBrokenOid("\x06\x03\x55\x80\x13", 5);

struct BundleCase {
  std::string name;
  std::function<std::string()> bundle;
  bool refused = false;  // OpenSSL's reader refuses the whole file: no root is trusted
  bool needs_system = false;
  bool read_whole = false;  // the index leaves the file to OpenSSL's reader
};

void PrintTo(const BundleCase& c, std::ostream* out) { *out << c.name; }

class SubjectLookupTest : public ::testing::TestWithParam<BundleCase> {
 protected:
  void SetUp() override {
    if (GetParam().needs_system && !std::filesystem::exists(kSystemBundle))
      GTEST_SKIP() << "no system bundle";
    char pattern[] = "/tmp/clarid-subjects-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  std::string dir_;
};

TEST_P(SubjectLookupTest, FindsWhatTheWholeFileFinds) {
  const std::string path = dir_ + "/bundle.pem";
  std::ofstream(path, std::ios::binary) << GetParam().bundle();
  BundleStores stores(path);
  // The case is what it says: OpenSSL refuses the file, or finds the first root in it;
  // and the index decodes only what a lookup asks for, unless it left the file to OpenSSL.
  const Name first = MakeName(kRoots.front().second);
  EXPECT_EQ(CertificatesFor(stores.whole.get(), first.get()).empty(), GetParam().refused);
  const auto found = CertificatesFor(stores.indexed.get(), first.get());
  EXPECT_EQ(sk_X509_OBJECT_num(X509_STORE_get0_objects(stores.indexed.get())) > int(found.size()),
            GetParam().read_whole);
  EXPECT_EQ(stores.FirstDifference(TheRoots().Queries()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Bundles, SubjectLookupTest,
    ::testing::Values(
        BundleCase{"Crafted", [] { return TheRoots().All(); }},
        BundleCase{"SystemAndCrafted", [] { return System() + TheRoots().All(); }, false, true},
        BundleCase{"CraftedWithCrLf", [] { return WithCrLf(TheRoots().All()); }},
        BundleCase{"LinesOf61Characters",
                   [] { return Pem(TheRoots().Der("bmp"), "CERTIFICATE", 61) + TheRoots().All(); }},
        BundleCase{"DuplicateCertificate",
                   [] { return Pem(TheRoots().Der("twin two")) + TheRoots().All(); }},
        BundleCase{"OldLabel", [] { return Pem(TheRoots().Der("printable"), "X509 CERTIFICATE"); }},
        BundleCase{"TrustedForm",
                   [] { return TrustedForm(TheRoots().Der("printable")) + TheRoots().All(); }},
        BundleCase{"NegativeSerial",
                   [] { return TheRoots().All() + Pem(TheRoots().NegativeDer()); }},
        // OpenSSL's reader takes a line that starts with a NUL byte for the file's end.
        BundleCase{"NulByteBetweenBlocks",
                   [] {
                     return TheRoots().All() + std::string("\0\n", 2) +
                            Pem(TheRoots().NegativeDer());
                   },
                   false, false, true},
        // OpenSSL decodes the certificate and ignores what follows it in its block.
        BundleCase{"BytesAfterACertificate",
                   [] {
                     return Pem(TheRoots().Der("printable") + std::string("\0\0", 2)) +
                            TheRoots().All();
                   }},
        // OpenSSL's reader drops a byte order mark before a BEGIN line that starts its
        // search for a block: the file's first line and the one after a block.
        BundleCase{"ByteOrderMarkFirst", [] { return kBom + TheRoots().All(); }},
        BundleCase{"ByteOrderMarkAfterABlock",
                   [] { return Pem(TheRoots().Der("t61")) + kBom + TheRoots().All(); }},
        // A line of 254 characters is read in two pieces: a BEGIN line that long is
        // followed by an empty line, after which only lines of 64 characters are taken.
        BundleCase{"LongBeginLineWith64CharacterLines", [] { return PaddedBeginLine(254, 64); },
                   false, false, true},
        BundleCase{"LongBeginLineWith76CharacterLines", [] { return PaddedBeginLine(254, 76); },
                   true},
        BundleCase{"BeginLineOf253Characters", [] { return PaddedBeginLine(253, 76); }},
        // A certificate that OpenSSL cannot decode, though its frame is sound, makes it
        // refuse the whole file.
        BundleCase{"UndecodableExtension",
                   [] {
                     return TheRoots().All() +
                            Pem(Patched(TheRoots().Der("t61"), kConstraintsOid, kBrokenOid));
                   },
                   true},
        BundleCase{"UndecodableExtensionInTheSystemBundle",
                   [] {
                     return System() + TheRoots().All() +
                            Pem(Patched(TheRoots().Der("t61"), kConstraintsOid, kBrokenOid));
                   },
                   true, true},
        BundleCase{"SubjectAsVisibleString",
                   [] {
                     return TheRoots().All() + Pem(Patched(TheRoots().VisibleDer(),
                                                           "\x13\x0e"
                                                           "Clarid Visible",
                                                           "\x1a\x0e"
                                                           "Clarid Visible"));
                   },
                   true},
        // A UTF8String that is not strict UTF-8 makes OpenSSL refuse the certificate.
        BundleCase{
            "Utf8BeyondTheBasicPlane",
            [] { return TheRoots().All() + Pem(TheRoots().Utf8Patched("\xf0\x9f\x98\x80")); }},
        BundleCase{"Utf8Overlong",
                   [] { return TheRoots().All() + Pem(TheRoots().Utf8Patched("\xc0\xafyz")); },
                   true},
        BundleCase{"Utf8Surrogate",
                   [] { return TheRoots().All() + Pem(TheRoots().Utf8Patched("\xed\xa0\x80z")); },
                   true},
        BundleCase{
            "Utf8BeyondTheLastCharacter",
            [] { return TheRoots().All() + Pem(TheRoots().Utf8Patched("\xf4\x90\x80\x80")); },
            true},
        BundleCase{"Utf8CutShort",
                   [] { return TheRoots().All() + Pem(TheRoots().Utf8Patched("wxy\xe2")); }, true},
        BundleCase{"TrustedFormWithBrokenSettings",
                   [] {
                     return TheRoots().All() +
                            TrustedForm(TheRoots().Der("bmp"), std::string("\x05\x00", 2));
                   },
                   true}),
    [](const auto& info) { return info.param.name; });

// The system's bundle as it is: every root it holds is found for its own subject.
TEST(SystemBundleLookupTest, FindsWhatTheWholeFileFinds) {
  if (!std::filesystem::exists(kSystemBundle)) GTEST_SKIP() << "no system bundle";
  BundleStores stores(kSystemBundle);
  EXPECT_FALSE(SubjectsIn(stores.whole.get()).empty());
  EXPECT_EQ(stores.FirstDifference(TheRoots().Queries()), "");
}

}  // namespace
}  // namespace clarid::testsupport
