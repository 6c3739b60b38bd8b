/// @file
/// Byte streams between the connection and the codecs, pulled piece by piece so that
/// a body is decoded as it arrives and never has to be held whole.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include <clarid/core/error_value.hpp>
#include <clarid/export.hpp>

namespace clarid {

/// A stream of bytes pulled by its reader. Not safe for two threads at once.
class CLARID_EXPORT ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Reads at most buffer.size() bytes into the buffer and returns how many; 0 means the
  /// end of the stream.
  virtual Result<std::size_t> Read(std::span<char> buffer) = 0;
};

/// Where encoded bytes go, piece by piece.
class CLARID_EXPORT ByteSink {
 public:
  virtual ~ByteSink() = default;
  /// Takes all of the bytes, or fails.
  virtual Status Write(std::span<const char> bytes) = 0;
};

/// A source over bytes already in memory.
class CLARID_EXPORT StringSource : public ByteSource {
 public:
  explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
  Result<std::size_t> Read(std::span<char> buffer) override;

 private:
  std::string bytes_;
  std::size_t offset_ = 0;
};

/// A source that reads one named, readable stream: a file opened from disk or any
/// other source with a name (the image upload sends one). Users may derive their own:
/// an upload reads it from the calling thread until its end, then closes it.
class CLARID_EXPORT NamedByteSource : public ByteSource {
 public:
  /// The name the stream is sent under, a file's path for one from disk.
  virtual std::string Name() const = 0;
  /// Closes the stream; later reads fail. Closing twice is harmless.
  virtual Status Close() = 0;
  /// True for a file opened from disk, whose current state can be looked up by Name().
  virtual bool IsFileFromDisk() const { return false; }
};

}  // namespace clarid
