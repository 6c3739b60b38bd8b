/*
 * Buffers a command's input and output over raw reads and writes. The reading methods share one
 * buffer and one position, so callers may mix them without losing bytes, and the source is asked
 * only when the buffer is used up. An end or a failure is remembered, and the source is not read
 * again after it.
 */
#include "utils/text_stream.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace clarid {

namespace {
constexpr std::size_t kReadSize = 64 * 1024;
}  // namespace

bool TextInput::Fill() {
  if (at_ < buffer_.size()) return true;
  if (ended_ || failed_) return false;
  buffer_.resize(kReadSize);
  at_ = 0;
  const long n = ReadSource(buffer_.data(), buffer_.size());
  buffer_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  if (n < 0) failed_ = true;
  if (n == 0) ended_ = true;
  return n > 0;
}

std::size_t TextInput::Read(char* into, std::size_t size) {
  // Asking the source for zero bytes would give 0, which would be recorded as the end of the
  // input.
  if (size == 0) return 0;
  if (at_ < buffer_.size()) {
    const std::size_t n = std::min(size, buffer_.size() - at_);
    std::memcpy(into, buffer_.data() + at_, n);
    at_ += n;
    return n;
  }
  if (ended_ || failed_) return 0;
  // A large read goes straight to the caller's memory, not through the buffer.
  const long n = ReadSource(into, size);
  if (n < 0) failed_ = true;
  if (n == 0) ended_ = true;
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::optional<char> TextInput::Get() {
  if (!Fill()) return std::nullopt;
  return buffer_[at_++];
}

// A line may span several fills: "ab" and then "c\n" give "abc".
TextInput::Line TextInput::ReadLine(std::string& line) {
  line.clear();
  while (Fill()) {
    const auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(at_);
    const auto feed = std::find(begin, buffer_.end(), '\n');
    line.append(begin, feed);
    at_ = static_cast<std::size_t>(feed - buffer_.begin());
    if (feed != buffer_.end()) {
      ++at_;
      return Line::kRead;
    }
  }
  return failed_ ? Line::kFailed : Line::kEnded;
}

void FdOutput::flush() {
  std::string_view rest = pending_;
  while (!rest.empty() && !failed_) {
    const ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      break;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  // After a failure the unwritten rest is dropped, and later flushes discard their text without
  // writing.
  pending_.clear();
}

long FdInput::ReadSource(char* into, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd_, into, size);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

// Once the whole text is taken n is 0, which the base class takes as the end.
long StringInput::ReadSource(char* into, std::size_t size) {
  const std::size_t n = std::min(size, text_.size() - taken_);
  std::memcpy(into, text_.data() + taken_, n);
  taken_ += n;
  return static_cast<long>(n);
}

}  // namespace clarid
