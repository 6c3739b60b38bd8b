#include "restclient/transport/internal/request_path.hpp"

#include <boost/url/encode.hpp>
#include <boost/url/grammar/lut_chars.hpp>
#include <boost/url/rfc/pchars.hpp>
#include <boost/url/rfc/unreserved_chars.hpp>
#include <optional>

namespace clarid {
using namespace core_internal;
}

namespace clarid::transport_internal {
namespace {

namespace urls = boost::urls;

constexpr urls::grammar::lut_chars kSegmentChars = urls::unreserved_chars + "$&+:=@";
// The base path is held decoded; on the wire it is escaped as a path, the braces of
// placeholders kept until they are filled.
constexpr urls::grammar::lut_chars kPathChars = urls::pchars + "/{}";

std::string encode(std::string_view text, const urls::grammar::lut_chars& keep,
                   bool space_as_plus = false) {
  urls::encoding_opts opts;
  opts.space_as_plus = space_as_plus;
  return urls::encode(urls::string_view(text.data(), text.size()), keep, opts);
}

}  // namespace

std::string EscapePathSegment(std::string_view segment) { return encode(segment, kSegmentChars); }

namespace {

// The usual path, built in one pass: a rooted base and a pattern whose segments are
// plain and none "." or "..", so cleaning drops only empty segments and escaping
// changes nothing. Any other path goes the general way.
std::optional<std::string> plainPath(std::string_view base_path, std::string_view pattern) {
  if (!base_path.starts_with('/')) return std::nullopt;
  std::string path;
  path.reserve(base_path.size() + pattern.size() + 1);
  for (const std::string_view part : {base_path, pattern}) {
    for (std::size_t start = 0; start < part.size();) {
      std::size_t end = part.find('/', start);
      if (end == std::string_view::npos) end = part.size();
      const std::string_view segment = part.substr(start, end - start);
      start = end + 1;
      if (segment.empty()) continue;
      if (segment == "." || segment == "..") return std::nullopt;
      for (const char c : segment) {
        if (!kPathChars(c)) return std::nullopt;
      }
      path.append(1, '/').append(segment);
    }
  }
  if (path.empty()) path = "/";
  return path;
}

std::string buildPath(std::string_view base_path, std::string_view pattern,
                      const std::map<std::string, std::string>& path_params) {
  const bool reinstate_slash = !pattern.empty() && pattern != "/" && pattern.back() == '/';
  auto plain = plainPath(base_path, pattern);
  std::string path;
  if (plain) {
    path = std::move(*plain);
  } else {
    std::string joined(base_path);
    if (!pattern.empty()) joined += "/" + std::string(pattern);
    path = encode(CleanPath(joined), kPathChars);
  }
  for (const auto& [name, value] : path_params) {
    const std::string placeholder = "{" + name + "}";
    const std::string escaped = EscapePathSegment(value);
    for (auto at = path.find(placeholder); at != std::string::npos;
         at = path.find(placeholder, at + escaped.size())) {
      path.replace(at, placeholder.size(), escaped);
    }
  }
  if (reinstate_slash) path += '/';
  return path;
}

}  // namespace

std::string BuildRequestPath(std::string_view base_path, std::string_view pattern,
                             const std::map<std::string, std::string>& path_params) {
  return buildPath(base_path, pattern, path_params);
}

std::string EncodeQuery(const std::map<std::string, std::vector<std::string>>& params) {
  std::string out;
  for (const auto& [key, values] : params) {
    const std::string escaped_key = encode(key, urls::unreserved_chars, true);
    for (const auto& value : values) {
      if (!out.empty()) out += '&';
      out += escaped_key + "=" + encode(value, urls::unreserved_chars, true);
    }
  }
  return out;
}

}  // namespace clarid::transport_internal
