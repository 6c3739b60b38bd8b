#include <clarid/restclient/auth/auth.hpp>

#include <openssl/evp.h>

namespace clarid::auth {
namespace {

class HeaderWriter : public AuthInfoWriter {
 public:
  HeaderWriter(std::string name, std::string value)
      : name_(std::move(name)), value_(std::move(value)) {}
  Status AuthenticateRequest(transport::RequestBuilder& request, const Formats&) const override {
    request.SetHeaderParam(name_, {value_});
    return {};
  }

 private:
  std::string name_;
  std::string value_;
};

std::string base64(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace

std::shared_ptr<const AuthInfoWriter> TokenAuth(std::string token) {
  return std::make_shared<const HeaderWriter>("X-Clarid-Key", std::move(token));
}

std::shared_ptr<const AuthInfoWriter> BasicAuth(std::string user, std::string password) {
  return std::make_shared<const HeaderWriter>("Authorization",
                                              "Basic " + base64(user + ":" + password));
}

}  // namespace clarid::auth
