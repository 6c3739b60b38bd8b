#include <clarid/restclient/clarid/url.hpp>

#include <algorithm>
#include <boost/url/encode.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/rfc/pchars.hpp>
#include <boost/url/rfc/sub_delim_chars.hpp>
#include <boost/url/rfc/unreserved_chars.hpp>
#include <cctype>

#include "core/internal/ascii.hpp"
#include "core/internal/authority.hpp"

namespace clarid {
using namespace core_internal;
}

namespace clarid {
namespace {

namespace urls = boost::urls;

// Characters that a path may carry unescaped.
constexpr urls::grammar::lut_chars kPathChars = urls::pchars + '/';
constexpr urls::grammar::lut_chars kEscapedPathChars = urls::pchars + '/' + '%';

// The typed path is kept only while it is a valid escaped form of the decoded path.
std::string escapedPath(const URL& url) {
  if (!url.RawPath.empty()) {
    auto valid = urls::make_pct_string_view(url.RawPath);
    if (valid && urls::encoded_size(url.RawPath, kEscapedPathChars) == url.RawPath.size() &&
        valid->decode() == url.Path) {
      return url.RawPath;
    }
  }
  return urls::encode(url.Path, kPathChars);
}

}  // namespace

std::string URL::String() const {
  std::string out;
  if (!Scheme.empty()) out += AsciiLower(Scheme) + ":";
  if (HasAuthority || !Host.empty() || !User.empty()) {
    out += "//";
    if (!User.empty()) out += User + "@";
    out += Host;
  }
  std::string path = escapedPath(*this);
  if (!path.empty() && path.front() != '/' && (HasAuthority || !Host.empty())) out += "/";
  out += path;
  if (HasQuery || !RawQuery.empty()) out += "?" + RawQuery;
  if (HasFragment || !Fragment.empty()) out += "#" + Fragment;
  return out;
}

Result<URL> ParseURLReference(std::string_view text) {
  auto parsed = urls::parse_uri_reference(urls::string_view(text.data(), text.size()));
  if (!parsed) return Fail(parsed.error().message());
  URL url;
  std::string with_known_authority;
  if (parsed->has_authority()) {
    // The authority runs from "//" to the first "/", "?" or "#". The URL library
    // takes the longest host and port it can match and would make the rest a path
    // ("127.0.0.1:8O80" as port 8 and path "O80"): the whole of it must be valid.
    const std::size_t start = text.find("//") + 2;
    const std::size_t end = std::min(text.find_first_of("/?#", start), text.size());
    const std::string_view typed = text.substr(start, end - start);
    auto authority = SplitAuthority(typed);
    if (!authority) return Fail(authority.error());
    url.HasAuthority = true;
    if (authority->has_user_info) url.User = std::string(authority->user_info);
    url.Host = std::string(authority->host);
    if (authority->has_port) url.Host.append(":").append(authority->port);
    if (std::string_view(parsed->encoded_authority()) != typed) {
      // Every part after the authority, parsed behind an authority of one letter.
      with_known_authority =
          std::string(text.substr(0, start)) + "a" + std::string(text.substr(end));
      parsed = urls::parse_uri_reference(with_known_authority);
      if (!parsed) return Fail(parsed.error().message());
    }
  }
  const urls::url_view& view = *parsed;
  url.Scheme = AsciiLower(std::string_view(view.scheme().data(), view.scheme().size()));
  url.Path = std::string(view.path());
  url.RawPath = std::string(view.encoded_path());
  url.HasQuery = view.has_query();
  url.RawQuery = std::string(view.encoded_query());
  url.HasFragment = view.has_fragment();
  url.Fragment = std::string(view.encoded_fragment());
  return url;
}

}  // namespace clarid
