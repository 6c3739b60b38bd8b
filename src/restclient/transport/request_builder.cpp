#include <clarid/restclient/transport/request_builder.hpp>

#include <sys/stat.h>

#include <array>
#include <cctype>
#include <system_error>

#include <clarid/core/quote.hpp>
#include "core/internal/system_error.hpp"

namespace clarid {
using namespace core_internal;
}

namespace clarid::transport {
namespace {

constexpr bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr bool isHeaderTokenByte(unsigned char c) {
  return isAsciiLetter(static_cast<char>(c)) || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Looked up: every header a request sets passes through here.
constexpr std::array<bool, 256> kHeaderTokenBytes = [] {
  std::array<bool, 256> table{};
  for (unsigned c = 0; c < 256; ++c) table[c] = isHeaderTokenByte(static_cast<unsigned char>(c));
  return table;
}();

bool isHeaderTokenChar(unsigned char c) { return kHeaderTokenBytes[c]; }

// A file from disk is looked up again by its name right before the request is built.
Status checkFileFromDisk(const NamedByteSource& file) {
  struct stat info {};
  if (::stat(file.Name().c_str(), &info) != 0) {
    return Fail(SystemErrorText("stat", file.Name(), errno));
  }
  if (S_ISDIR(info.st_mode)) {
    return Fail(Quote(file.Name()) + " is a directory, only files are supported");
  }
  return {};
}

}  // namespace

std::string CanonicalHeaderName(std::string_view name) {
  // A name with characters outside the header token set is kept as given, and so is
  // one in canonical form already, as the library's own names are.
  bool canonical = true;
  bool upper = true;
  for (const char c : name) {
    if (!isHeaderTokenChar(static_cast<unsigned char>(c))) return std::string(name);
    if (isAsciiLetter(c)) canonical = canonical && (upper ? c <= 'Z' : c >= 'a');
    upper = c == '-';
  }
  if (canonical) return std::string(name);
  std::string out(name);
  upper = true;
  for (char& c : out) {
    if (isAsciiLetter(c)) c = static_cast<char>(upper ? (c & ~0x20) : (c | 0x20));
    upper = c == '-';
  }
  return out;
}

RequestBuilder::RequestBuilder(std::string path_pattern, std::string method,
                               std::chrono::nanoseconds timeout)
    : path_pattern_(std::move(path_pattern)), method_(std::move(method)), timeout_(timeout) {}

void RequestBuilder::SetHeaderParam(std::string_view name, Values values) {
  headers_[CanonicalHeaderName(name)] = std::move(values);
}

void RequestBuilder::SetQueryParam(std::string name, Values values) {
  query_[std::move(name)] = std::move(values);
}

void RequestBuilder::SetFormParam(std::string name, Values values) {
  form_[std::move(name)] = std::move(values);
}

void RequestBuilder::SetPathParam(std::string name, std::string value) {
  path_params_[std::move(name)] = std::move(value);
}

Status RequestBuilder::SetFileParam(std::string name, Files files) {
  for (const auto& file : files) {
    if (!file) return Fail("file field " + Quote(name) + " has no stream to send");
    if (file->IsFileFromDisk()) {
      if (auto checked = checkFileFromDisk(*file); !checked) return checked;
    }
  }
  files_[std::move(name)] = std::move(files);
  return {};
}

}  // namespace clarid::transport
