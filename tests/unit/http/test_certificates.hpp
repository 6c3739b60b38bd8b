// A certificate authority and server certificates made for one test run with the
// openssl command, in a temporary folder removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace clarid::http::testing {

class TestCertificates {
 public:
  // Names of the server certificates made, by the subject alternative names they hold.
  static constexpr const char* kLocalhost = "DNS:localhost,IP:127.0.0.1";
  static constexpr const char* kLocalhostNameOnly = "DNS:localhost";
  static constexpr const char* kElsewhere = "DNS:elsewhere.test";

  TestCertificates() {
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/clarid-tls-XXXXXX";
    dir_ = mkdtemp(pattern);
    // The order matters: Issue signs with ca.key and ca.pem, so the authority comes first. The
    // first failure skips the rest and leaves ok_ false. The rehash adds the links named by
    // subject hash through which OpenSSL searches a folder.
    ok_ = Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
              " -keyout ca.key -out ca.pem -days 2 -subj /CN=clarid-test-ca"
              " -addext basicConstraints=critical,CA:TRUE"
              " -addext keyUsage=critical,keyCertSign,cRLSign") &&
          Issue("localhost", kLocalhost) && Issue("name-only", kLocalhostNameOnly) &&
          Issue("elsewhere", kElsewhere) &&
          Run("mkdir hashed && cp ca.pem hashed/ && openssl rehash hashed");
  }
  ~TestCertificates() {
    // With an error code remove_all reports a failure instead of throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  bool Ok() const { return ok_; }
  std::string CaFile() const { return dir_ + "/ca.pem"; }
  std::string HashedDir() const { return dir_ + "/hashed"; }
  std::string Cert(const std::string& name) const { return dir_ + "/" + name + ".pem"; }
  std::string Key(const std::string& name) const { return dir_ + "/" + name + ".key"; }

 private:
  // The cd happens in a child shell, so the test's own working folder stays put. The parentheses
  // make the redirection cover a whole chain of commands.
  bool Run(const std::string& command) const {
    return std::system(("cd " + dir_ + " && (" + command + ") >/dev/null 2>&1").c_str()) == 0;
  }

  // The stream is a temporary, closed at the end of its statement, so the extension file is
  // complete before openssl reads it.
  bool Issue(const std::string& name, const std::string& names) const {
    std::ofstream(dir_ + "/" + name + ".ext") << "subjectAltName=" << names << "\n";
    return Run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " +
               name + ".key -out " + name + ".csr -subj /CN=" + name +
               " && openssl x509 -req -in " + name + ".csr -CA ca.pem -CAkey ca.key" +
               " -CAcreateserial -days 2 -out " + name + ".pem -extfile " + name + ".ext");
  }

  std::string dir_;
  bool ok_ = false;
};

}  // namespace clarid::http::testing
