#include "restclient/transport/internal/multipart_body.hpp"

#include <sys/random.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace clarid::transport_internal {
namespace {

// A raw quote would end the quoted parameter and a raw line break the header line, so a"b becomes
// a\"b and a line feed becomes %0A.
std::string escapeParameter(std::string_view value) {
  std::string out;
  for (const char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\r':
        out += "%0D";
        break;
      case '\n':
        out += "%0A";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// "/tmp/a.txt" and "a.txt/" both give "a.txt", "//" gives "/", and an empty name gives ".".
std::string lastPathElement(std::string_view name) {
  if (name.empty()) return ".";
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  if (name == "/") return "/";
  const auto slash = name.rfind('/');
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

}  // namespace

std::string RandomBoundary() {
  unsigned char bytes[30];
  // A short count is treated like a failure, and all 30 bytes are then drawn again from the other
  // source.
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    std::random_device device;
    std::ranges::generate(bytes, [&] { return static_cast<unsigned char>(device()); });
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Two hex digits a byte make 60 characters, within the 70 that multipart allows.
  for (const unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 0xf];
  }
  return out;
}

std::string MultipartFileName(std::string_view stream_name) {
  return escapeParameter(lastPathElement(stream_name));
}

MultipartBody::MultipartBody(std::string boundary, const Fields& fields, Files files,
                             std::function<void(std::string_view)> error_log)
    : boundary_(std::move(boundary)), error_log_(std::move(error_log)) {
  std::string pending;
  auto open_part = [&] {
    pending += (segments_.empty() && pending.empty() ? "--" : "\r\n--") + boundary_ + "\r\n";
  };
  for (const auto& [name, values] : fields) {
    for (const auto& value : values) {
      open_part();
      pending += "Content-Disposition: form-data; name=\"" + escapeParameter(name) + "\"\r\n\r\n";
      pending += value;
    }
  }
  for (auto& [name, streams] : files) {
    for (auto& stream : streams) {
      open_part();
      pending += "Content-Disposition: form-data; name=\"" + escapeParameter(name) +
                 "\"; filename=\"" + MultipartFileName(stream->Name()) + "\"\r\n";
      pending += "Content-Type: application/octet-stream\r\n\r\n";
      segments_.push_back({std::move(pending), std::move(stream)});
      pending.clear();
    }
  }
  pending += "\r\n--" + boundary_ + "--\r\n";
  segments_.push_back({std::move(pending), nullptr});
}

MultipartBody::~MultipartBody() {
  for (auto& segment : segments_) {
    // A destructor has no caller to tell: a close that fails here is dropped.
    if (segment.file) static_cast<void>(segment.file->Close());
  }
}

// One call copies from one source only, so short counts are normal: 100 bytes of text and a buffer
// of 64 give 64, then 36, then file bytes. Zero means the end, or an empty buffer.
Result<std::size_t> MultipartBody::Read(std::span<char> buffer) {
  while (current_ < segments_.size() && !buffer.empty()) {
    Segment& segment = segments_[current_];
    if (offset_ < segment.bytes.size()) {
      const std::size_t n = std::min(buffer.size(), segment.bytes.size() - offset_);
      std::memcpy(buffer.data(), segment.bytes.data() + offset_, n);
      offset_ += n;
      return n;
    }
    if (segment.file) {
      auto n = ReadFile(segment, buffer);
      // A finished file must not surface as zero, which the caller would take for the end of the
      // whole body.
      if (!n || *n > 0) return n;
    }
    ++current_;
    offset_ = 0;
  }
  return 0;
}

Result<std::size_t> MultipartBody::ReadFile(Segment& segment, std::span<char> buffer) {
  auto n = segment.file->Read(buffer);
  if (n && *n > 0) return n;
  // The part is complete or broken: either way its stream is done with.
  auto closed = segment.file->Close();
  segment.file.reset();
  if (!n) {
    error_log_(n.error().Error());
    return n;
  }
  if (!closed) {
    error_log_(closed.error().Error());
    return Fail(closed.error());
  }
  return 0;
}

}  // namespace clarid::transport_internal
