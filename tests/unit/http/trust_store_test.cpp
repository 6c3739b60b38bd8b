// A bundle indexed by subject trusts exactly what loading the whole file trusts: each
// case verifies a chain of the test authority against a store with the index and
// against one that OpenSSL's reader filled, and both must end the same way.
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "restclient/tls/trust_store.hpp"
#include "support/test_authority.hpp"

namespace clarid::http {
using namespace http_internal;
}

namespace clarid::http {

using namespace clarid::testsupport;
namespace {

using Store = std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)>;
// Where Debian-style systems keep all their roots in one file. Tests that need it skip themselves
// when it is absent.
constexpr const char* kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";

// Binary mode keeps line endings and stray bytes as they are on disk. A file that cannot be opened
// gives an empty string and no error.
std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// What one verification ended with, and how full the store was afterwards, so that two stores can
// be compared by plain numbers.
struct Outcome {
  int error = X509_V_OK;
  int objects = 0;  // certificates the store decoded
};

// Verifies `leaf` for a TLS server, as the handshake does, against `store`.
Outcome Verify(X509_STORE* store, X509* leaf) {
  std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(),
                                                                          &X509_STORE_CTX_free);
  // No intermediate certificates are passed in, so the leaf's issuer has to come out of the store
  // itself.
  X509_STORE_CTX_init(context.get(), store, leaf, nullptr);
  // This purpose also selects the trust check for TLS servers, which is what makes a root's
  // serverAuth reject setting count.
  X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SSL_SERVER);
  const int verified = X509_verify_cert(context.get());
  // The count is taken after the verification because lookups add certificates to the store while
  // the chain is built. Taken earlier it would miss those.
  Outcome outcome{X509_STORE_CTX_get_error(context.get()),
                  sk_X509_OBJECT_num(X509_STORE_get0_objects(store))};
  if (verified == 1) outcome.error = X509_V_OK;
  return outcome;
}

// Both suites below share this fixture. The two authorities live as long as a suite, since making
// them runs the openssl command, while each test gets its own directory. The text helpers are
// public and static so that the case lambdas, which stand outside the class, can call them.
class TrustStoreTest : public ::testing::Test {
 public:
  static std::string Authority() { return FileText(authority_->CaFile()); }
  static std::string Impostor() { return FileText(impostor_->CaFile()); }
  static std::string Key() { return FileText(authority_->Key("loopback")); }
  static std::string SystemBundle() { return FileText(kSystemBundle); }

 protected:
  static void SetUpTestSuite() {
    // Runs once for each suite built on this fixture, so the pointers are set afresh after the
    // previous suite's teardown deleted them.
    authority_ = new testsupport::TestAuthority();
    impostor_ = new testsupport::TestAuthority();  // the same subject, another key
  }
  static void TearDownTestSuite() {
    delete authority_;
    delete impostor_;
  }
  void SetUp() override {
    if (!authority_->Ok() || !impostor_->Ok())
      GTEST_SKIP() << "the openssl command could not make certificates";
    char pattern[] = "/tmp/clarid-trust-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, which is why the pattern is a local
    // array and not a pointer to a literal.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // The directory is still empty when SetUp skipped before making one. The error code overload
    // keeps a failed removal from throwing.
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the path is handed to OpenSSL.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // A hashed folder holding these certificates, as the system's is.
  std::string Folder(const std::vector<std::string>& pems) {
    const std::string folder = dir_ + "/folder";
    std::filesystem::create_directory(folder);
    for (std::size_t i = 0; i < pems.size(); ++i)
      std::ofstream(folder + "/" + std::to_string(i) + ".pem") << pems[i];
    // OpenSSL finds a certificate in a folder by a file name made from the subject's hash. The
    // rehash command creates those names; under "0.pem" alone nothing would be found.
    EXPECT_EQ(std::system(("openssl rehash " + folder + " >/dev/null 2>&1").c_str()), 0);
    return folder;
  }
  static std::unique_ptr<X509, decltype(&X509_free)> Leaf() {
    std::unique_ptr<FILE, decltype(&std::fclose)> file(
        std::fopen(authority_->Certificate("loopback").c_str(), "r"), &std::fclose);
    // Null when the file cannot be opened or parsed, so callers assert the result before using it.
    return {file ? PEM_read_X509(file.get(), nullptr, nullptr, nullptr) : nullptr, &X509_free};
  }
  static testsupport::TestAuthority* authority_;
  static testsupport::TestAuthority* impostor_;
  std::string dir_;
};

testsupport::TestAuthority* TrustStoreTest::authority_ = nullptr;
testsupport::TestAuthority* TrustStoreTest::impostor_ = nullptr;

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// Changes the first BEGIN and the first END line only, and expects both to be there. The 11 is the
// length of "CERTIFICATE": with the label "X509 CERTIFICATE", "BEGIN CERTIFICATE" becomes "BEGIN
// X509 CERTIFICATE".
std::string Relabel(std::string pem, const std::string& label) {
  for (std::string mark : {"BEGIN ", "END "}) {
    const auto at = pem.find(mark + "CERTIFICATE");
    pem.replace(at + mark.size(), 11, label);
  }
  return pem;
}

// The texts are functions because the cases are built when the test program registers its tests,
// before SetUpTestSuite has made the authorities. They are called only inside the test body.
struct BundleCase {
  std::string name;
  std::function<std::string()> bundle;  // empty text: no bundle
  std::function<std::vector<std::string>()> folder;
  int error;          // of the chain's verification, with the index and without it
  int in_store = -1;  // certificates decoded into the store with the index, when it matters
};

// GoogleTest finds this by the argument's namespace and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const BundleCase& c, std::ostream* out) { *out << c.name; }

class BundleTrustTest : public TrustStoreTest, public ::testing::WithParamInterface<BundleCase> {};

TEST_P(BundleTrustTest, TrustsWhatTheWholeFileTrusts) {
  const auto& c = GetParam();
  if (!std::filesystem::exists(kSystemBundle)) GTEST_SKIP() << "no system bundle";
  auto leaf = Leaf();
  ASSERT_TRUE(leaf);
  const std::string text = c.bundle();
  // An empty path stands for "no bundle" from here on, and likewise for the folder below.
  const std::string bundle = text.empty() ? "" : Write("bundle.pem", text);
  const auto pems = c.folder();
  const std::string folder = pems.empty() ? "" : Folder(pems);

  Store indexed(X509_STORE_new(), &X509_STORE_free);
  Store whole(X509_STORE_new(), &X509_STORE_free);
  if (!bundle.empty()) {
    ASSERT_TRUE(AddIndexedBundle(indexed.get(), bundle));
    // The result is left unchecked because some cases hold a file that OpenSSL refuses. What
    // counts is how the verification ends.
    X509_STORE_load_file(whole.get(), bundle.c_str());
  }
  if (!folder.empty()) {
    ASSERT_EQ(X509_STORE_load_path(indexed.get(), folder.c_str()), 1);
    ASSERT_EQ(X509_STORE_load_path(whole.get(), folder.c_str()), 1);
  }
  const Outcome with_index = Verify(indexed.get(), leaf.get());
  const Outcome with_whole = Verify(whole.get(), leaf.get());
  // Each store is held to the expected error, not just to the other store, so both going wrong in
  // the same way still fails.
  EXPECT_EQ(with_index.error, c.error) << X509_verify_cert_error_string(with_index.error);
  EXPECT_EQ(with_whole.error, c.error) << X509_verify_cert_error_string(with_whole.error);
  // A certificate found through the folder is counted too: in BundleWithoutItFolderWithIt the 1 is
  // the folder's root, as the bundle has none of that subject.
  if (c.in_store >= 0) {
    EXPECT_EQ(with_index.objects, c.in_store);
  }
  // A second chain finds the roots decoded already.
  EXPECT_EQ(Verify(indexed.get(), leaf.get()).error, c.error);
}

using Pems = std::vector<std::string>;
const auto kNone = [] { return Pems{}; };
const auto kNoBundle = [] { return std::string(); };
// Expected when no root fits, and also when the only one of the right subject is the impostor's,
// which has another key.
constexpr int kNoIssuer = X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY;

// The counts follow the subject asked for: 0 when the bundle has no root of that name, 1 for the
// authority alone among the system's roots, and 2 when impostor and authority share the subject,
// since both are candidates.
INSTANTIATE_TEST_SUITE_P(
    Cases, BundleTrustTest,
    ::testing::Values(
        // Among the system's roots only the one the chain names is decoded.
        BundleCase{"AuthorityInTheSystemBundle",
                   [] { return TrustStoreTest::SystemBundle() + TrustStoreTest::Authority(); },
                   kNone, X509_V_OK, 1},
        BundleCase{"AuthorityInTheFolderAlone", kNoBundle,
                   [] { return Pems{TrustStoreTest::Authority()}; }, X509_V_OK},
        BundleCase{"BundleWithoutItFolderWithIt", [] { return TrustStoreTest::SystemBundle(); },
                   [] { return Pems{TrustStoreTest::Authority()}; }, X509_V_OK, 1},
        BundleCase{"UntrustedChain", [] { return TrustStoreTest::SystemBundle(); }, kNone,
                   kNoIssuer, 0},
        BundleCase{"UntrustedChainWithFolder", [] { return TrustStoreTest::SystemBundle(); },
                   [] { return Pems{TrustStoreTest::Impostor()}; }, kNoIssuer},
        // The bundle's certificates of a subject hide the folder's, as with the whole file.
        BundleCase{"SameSubjectInBundleHidesFolder", [] { return TrustStoreTest::Impostor(); },
                   [] { return Pems{TrustStoreTest::Authority()}; }, kNoIssuer},
        BundleCase{"BothOfOneSubjectInBundle",
                   [] { return TrustStoreTest::Impostor() + TrustStoreTest::Authority(); }, kNone,
                   X509_V_OK, 2},
        BundleCase{
            "LinesEndingInCrLf",
            [] { return WithCrLf(TrustStoreTest::SystemBundle() + TrustStoreTest::Authority()); },
            kNone, X509_V_OK, 1},
        BundleCase{"OldLabel",
                   [] { return Relabel(TrustStoreTest::Authority(), "X509 CERTIFICATE"); }, kNone,
                   X509_V_OK, 1},
        // Blocks the index leaves to OpenSSL's reader: a key (skipped by it), and a broken
        // certificate, which makes it refuse the whole file.
        BundleCase{"KeyBesideTheCertificates",
                   [] { return TrustStoreTest::Authority() + TrustStoreTest::Key(); }, kNone,
                   X509_V_OK},
        BundleCase{"BrokenCertificateAfterIt",
                   [] {
                     // The asterisk is not a base64 character, so this block cannot be decoded.
                     // The sound authority before it is then not trusted either.
                     return TrustStoreTest::Authority() +
                            "-----BEGIN CERTIFICATE-----\nMIIB*broken\n-----END CERTIFICATE-----\n";
                   },
                   kNone, kNoIssuer},
        BundleCase{"NoCertificateInIt", [] { return std::string("no certificate\n"); }, kNone,
                   kNoIssuer, 0}),
    [](const auto& info) { return info.param.name; });

// Trust settings travel with a trusted certificate: one rejected for servers stays so.
TEST_F(TrustStoreTest, KeepsTheTrustSettingsOfATrustedCertificate) {
  auto leaf = Leaf();
  ASSERT_TRUE(leaf);
  const std::string rejected = dir_ + "/rejected.pem";
  ASSERT_EQ(std::system(("openssl x509 -in " + authority_->CaFile() +
                         " -trustout -addreject serverAuth -out " + rejected + " 2>/dev/null")
                            .c_str()),
            0);
  // Makes sure the file really has the form that carries settings before the stores are compared.
  ASSERT_NE(FileText(rejected).find("TRUSTED CERTIFICATE"), std::string::npos);
  Store indexed(X509_STORE_new(), &X509_STORE_free);
  Store whole(X509_STORE_new(), &X509_STORE_free);
  ASSERT_TRUE(AddIndexedBundle(indexed.get(), rejected));
  X509_STORE_load_file(whole.get(), rejected.c_str());
  // This error shows that the root was found and its settings were read. Losing the settings would
  // give X509_V_OK, and missing the root would give the no-issuer error.
  EXPECT_EQ(Verify(indexed.get(), leaf.get()).error, X509_V_ERR_CERT_REJECTED);
  EXPECT_EQ(Verify(whole.get(), leaf.get()).error, X509_V_ERR_CERT_REJECTED);
}

}  // namespace
}  // namespace clarid::http
