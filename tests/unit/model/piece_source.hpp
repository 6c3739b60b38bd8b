// A body that arrives in pieces of a fixed size, as from a connection, and that
// fails when it is read again after the last piece the test allows.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include <clarid/core/byte_stream.hpp>

namespace clarid::testsupport {

class PieceSource : public ByteSource {
 public:
  PieceSource(std::string bytes, std::size_t pieceSize,
              std::size_t allowedReads = static_cast<std::size_t>(-1))
      : bytes_(std::move(bytes)), pieceSize_(pieceSize), allowedReads_(allowedReads) {}

  Result<std::size_t> Read(std::span<char> buffer) override {
    if (reads_ == allowedReads_) return Fail("read past the allowed pieces");
    ++reads_;
    const std::size_t n = std::min({buffer.size(), pieceSize_, bytes_.size() - offset_});
    std::memcpy(buffer.data(), bytes_.data() + offset_, n);
    offset_ += n;
    return n;
  }

  std::size_t Reads() const { return reads_; }

 private:
  std::string bytes_;
  std::size_t pieceSize_;
  std::size_t allowedReads_;
  std::size_t offset_ = 0;
  std::size_t reads_ = 0;
};

}  // namespace clarid::testsupport
