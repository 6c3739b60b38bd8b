/*
 * Turns credentials into request headers. TokenAuth and BasicAuth each fix a header name and value
 * in a shared, constant HeaderWriter, which sets that header on each request it is given.
 */
#include <clarid/restclient/auth/auth.hpp>

#include "core/internal/base64.hpp"
#include "restclient/http/internal/credential_headers.hpp"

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

}  // namespace

std::shared_ptr<const AuthInfoWriter> TokenAuth(std::string token) {
  return std::make_shared<const HeaderWriter>(std::string(http_internal::kTokenHeader),
                                              std::move(token));
}

// User "a" and password "b" are joined as "a:b" and sent as "Basic YTpi". The first colon ends the
// user name, so the name must not hold one.
std::shared_ptr<const AuthInfoWriter> BasicAuth(std::string user, std::string password) {
  return std::make_shared<const HeaderWriter>(
      std::string(http_internal::kAuthorizationHeader),
      "Basic " + core_internal::Base64(user + ":" + password));
}

}  // namespace clarid::auth
