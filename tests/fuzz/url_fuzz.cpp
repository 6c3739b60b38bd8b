// Server addresses and request paths from arbitrary bytes: an address that parses makes
// a root client whose request goes to a target that starts with a slash, its host is the
// whole authority as typed, and the path builders keep their promises for any base path,
// pattern and parameter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/clarid/factory.hpp>
#include "restclient/transport/internal/request_path.hpp"

namespace clarid {
using namespace core_internal;
}
namespace clarid::transport {
using namespace transport_internal;
}

namespace {

using namespace clarid;

// Refuses every exchange after noting where it would have gone: nothing leaves the process.
class OfflineClient : public http::HttpClient {
 public:
  Result<std::unique_ptr<http::Response>> Do(http::Request request) override {
    target = request.url.target;
    return Fail("offline");
  }
  std::string target;
};

bool segmentEscaped(std::string_view escaped) {
  constexpr std::string_view kKept = "-_.~$&+:=@%";
  for (char c : escaped) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum && kKept.find(c) == std::string_view::npos) return false;
  }
  return true;
}

// The host of a parsed address is its whole authority as typed, without user information:
// nothing of it turns into a path.
void checkAuthority(std::string_view text, const URL& url) {
  if (!url.HasAuthority) return;
  const std::size_t start = text.find("//") + 2;
  std::string_view authority = text.substr(start, text.find_first_of("/?#", start) - start);
  if (const auto at = authority.rfind('@'); at != authority.npos) authority.remove_prefix(at + 1);
  if (authority != url.Host) std::abort();
}

void checkAddress(std::string_view text) {
  auto url = ParseURLReference(text);
  if (!url) return;
  checkAuthority(text, *url);
  (void)url->String();
  auto offline = std::make_shared<OfflineClient>();
  auto root = NewClient(*url, offline);
  auto params = client::message::NewCreateMessageParams();
  auto result = root->Message->CreateMessage(&params, auth::TokenAuth("t"));
  if (result) std::abort();
  if (!offline->target.empty() && offline->target.front() != '/') std::abort();
}

void checkPaths(std::string_view base, std::string_view pattern, std::string_view value) {
  const std::string cleaned = CleanPath(base);
  if (CleanPath(cleaned) != cleaned) std::abort();
  const std::string segment = transport::EscapePathSegment(value);
  if (!segmentEscaped(segment)) std::abort();
  const std::string path = transport::BuildRequestPath(base, pattern, {{"id", std::string(value)}});
  (void)path;
  (void)transport::EncodeQuery({{std::string(base), {std::string(value), std::string(pattern)}}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkAddress(bytes);
  // Three pieces, split at NUL bytes: base path, pattern, parameter value.
  const std::size_t first = bytes.find('\0');
  const std::size_t second = first == bytes.npos ? bytes.npos : bytes.find('\0', first + 1);
  checkPaths(bytes.substr(0, first),
             first == bytes.npos ? "/x/{id}" : bytes.substr(first + 1, second - first - 1),
             second == bytes.npos ? "" : bytes.substr(second + 1));
  return 0;
}
