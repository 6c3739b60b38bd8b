// A request head written as it goes on the wire, and the check of its headers.
#include "restclient/http/internal/request_head.hpp"

#include <algorithm>
#include <cstdio>

#include "core/internal/ascii.hpp"
#include "restclient/http/internal/origin.hpp"

namespace clarid {
using namespace core_internal;
}

namespace clarid::http_internal {

// The two literals are joined at compile time, so CLARID_VERSION must be a string literal.
constexpr std::string_view kUserAgent = "clarid/" CLARID_VERSION;

namespace {

// A CR or LF inside a name or value would end its line early and let the rest pass as another
// field.
bool hasForbiddenByte(std::string_view text) {
  return std::ranges::any_of(text, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// The name as it can be shown on one line: control bytes escaped.
std::string quoted(std::string_view name) {
  std::string out = "\"";
  for (const char c : name) {
    // Where char is signed, bytes from 0x80 up would be negative and count as below 0x20; the cast
    // lets them through unescaped.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || c == '"' || c == '\\') {
      char escaped[8];
      // A tab becomes \x09: four characters and the terminating null, which fit the eight bytes.
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void line(std::string& out, std::string_view name, std::string_view value) {
  out.append(name).append(": ").append(value).append("\r\n");
}

}  // namespace

// WriteRequestHead copies names and values unchecked, so this has to pass first. An empty value is
// allowed, an empty name is not. The error names the field but leaves out its value, which may be
// a secret.
Status CheckHeaders(const std::vector<http::Header>& headers) {
  for (const auto& [name, value] : headers) {
    if (name.empty() || hasForbiddenByte(name)) {
      return Fail("invalid header field name " + quoted(name));
    }
    if (hasForbiddenByte(value)) return Fail("invalid header field value for " + quoted(name));
  }
  return {};
}

std::string RequestHead(const http::Request& request, const HeadForm& form) {
  std::string head;
  WriteRequestHead(head, request, form);
  return head;
}

// Replaces whatever the string held. The headers are expected to have passed CheckHeaders.
void WriteRequestHead(std::string& head, const http::Request& request, const HeadForm& form) {
  // Which of the fields the client adds the caller set already, in one pass; the
  // names differ in length, so each header is compared with one of them at most.
  bool has_host = false, has_agent = false, has_length = false, has_encoding = false;
  // Only an estimate for the reserve below; a longer head still fits, as the string grows.
  std::size_t size = 64 + request.url.target.size() + request.url.host.size() + kUserAgent.size();
  for (const auto& [name, value] : request.headers) {
    // The four extra bytes are the ": " and the line end that line() adds.
    size += name.size() + value.size() + 4;
    const auto is = [&](std::string_view field) { return EqualsIgnoringCase(name, field); };
    switch (name.size()) {
      case 4:
        has_host = has_host || is("Host");
        break;
      case 10:
        has_agent = has_agent || is("User-Agent");
        break;
      case 14:
        has_length = has_length || is("Content-Length");
        break;
      case 17:
        has_encoding = has_encoding || is("Transfer-Encoding");
        break;
      default:
        break;
    }
  }
  head.clear();
  head.reserve(size);
  const std::string_view target =
      request.url.target.empty() ? std::string_view("/") : std::string_view(request.url.target);
  head.append(request.method.empty() ? std::string_view("GET") : request.method).append(" ");
  head.append(form.absolute_target ? request.url.String() : target).append(" HTTP/1.1\r\n");
  if (!has_host) line(head, "Host", request.url.host);
  if (!has_agent) line(head, "User-Agent", kUserAgent);
  // The caller's fields go out in their order, repeated ones included.
  for (const auto& [name, value] : request.headers) line(head, name, value);
  if (form.proxy_authorization) line(head, "Proxy-Authorization", *form.proxy_authorization);
  // The length of a stream is not asked for, so its body is announced as chunked unless the caller
  // set the field.
  if (request.body && request.body->stream) {
    if (!has_encoding) line(head, "Transfer-Encoding", "chunked");
  } else if (request.body && !has_length) {
    // A body of size zero still gets "Content-Length: 0"; a request without a body gets no such
    // line.
    line(head, "Content-Length", std::to_string(request.body->Size()));
  }
  // The empty line ends the head; the body itself is not written here.
  head.append("\r\n");
}

bool AsksToClose(const http::Request& request) {
  return std::ranges::any_of(request.headers, [](const http::Header& h) {
    // The whole value must be "close", in any letter case.
    return EqualsIgnoringCase(h.first, "Connection") && EqualsIgnoringCase(h.second, "close");
  });
}

}  // namespace clarid::http_internal
