// A certificate authority and server certificates made for one test with the openssl
// command, in a temporary folder removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace clarid::testsupport {

class TestAuthority {
 public:
  TestAuthority() {
    char pattern[] = "/tmp/clarid-tls-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    dir_ = pattern;
    ok_ = run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
              " -keyout ca.key -out ca.pem -days 2 -subj /CN=clarid-test-ca"
              " -addext basicConstraints=critical,CA:TRUE"
              " -addext keyUsage=critical,keyCertSign,cRLSign") &&
          issue("loopback", "IP:127.0.0.1") && issue("localhost", "DNS:localhost,IP:127.0.0.1") &&
          issue("name-only", "DNS:localhost") && issue("elsewhere", "DNS:elsewhere.test") &&
          run("mkdir hashed && cp ca.pem hashed/ && openssl rehash hashed");
  }
  ~TestAuthority() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  TestAuthority(const TestAuthority&) = delete;
  TestAuthority& operator=(const TestAuthority&) = delete;

  bool Ok() const { return ok_; }
  std::string CaFile() const { return dir_ + "/ca.pem"; }
  // The authority's certificate alone in a folder hashed for lookup by subject.
  std::string HashedDir() const { return dir_ + "/hashed"; }
  // Server certificates by the names they hold: "loopback" names 127.0.0.1, "localhost"
  // the name and 127.0.0.1, "name-only" only the name localhost, "elsewhere" another host.
  std::string Certificate(const std::string& name) const { return dir_ + "/" + name + ".pem"; }
  std::string Key(const std::string& name) const { return dir_ + "/" + name + ".key"; }

 private:
  bool run(const std::string& command) const {
    return std::system(("cd " + dir_ + " && (" + command + ") >/dev/null 2>&1").c_str()) == 0;
  }
  bool issue(const std::string& name, const std::string& alt_names) const {
    std::ofstream(dir_ + "/" + name + ".ext") << "subjectAltName=" << alt_names << "\n";
    return run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " +
               name + ".key -out " + name + ".csr -subj /CN=" + name +
               " && openssl x509 -req -in " + name + ".csr -CA ca.pem -CAkey ca.key" +
               " -CAcreateserial -days 2 -out " + name + ".pem -extfile " + name + ".ext");
  }

  std::string dir_;
  bool ok_ = false;
};

}  // namespace clarid::testsupport
