// A byte source over an open file descriptor, named by the path it was opened from: the
// image upload's file from disk and the configuration file being decoded.
#pragma once

#include <string>
#include <utility>

#include <clarid/core/byte_stream.hpp>
#include <clarid/core/error_value.hpp>
#include <clarid/export.hpp>

namespace clarid::core_internal {

// Exported for the program's configuration store, which decodes its file through it; not
// part of the API.
class CLARID_EXPORT FdSource : public NamedByteSource {
 public:
  enum class Ownership { kCloses, kBorrows };

  // A borrowed descriptor stays open when the source closes or goes; its owner closes it.
  FdSource(std::string path, int fd, Ownership ownership)
      : path_(std::move(path)), fd_(fd), ownership_(ownership) {}
  FdSource(const FdSource&) = delete;
  FdSource& operator=(const FdSource&) = delete;
  ~FdSource() override { static_cast<void>(Close()); }

  std::string Name() const override { return path_; }
  bool IsFileFromDisk() const override { return true; }
  // Reads again when a signal interrupts the read.
  Result<std::size_t> Read(std::span<char> buffer) override;
  Status Close() override;

 private:
  std::string path_;
  int fd_;
  Ownership ownership_;
};

}  // namespace clarid::core_internal
