// A named stream held in memory, for uploads that need no file on disk.
#pragma once

#include <string>

#include <clarid/core/byte_stream.hpp>

namespace clarid::testsupport {

class MemoryFile : public NamedByteSource {
 public:
  MemoryFile(std::string name, std::string bytes)
      : name_(std::move(name)), bytes_(std::move(bytes)) {}
  std::string Name() const override { return name_; }
  Result<std::size_t> Read(std::span<char> buffer) override {
    if (closed) return Fail("read " + name_ + ": closed");
    return bytes_.Read(buffer);
  }
  Status Close() override {
    closed = true;
    return {};
  }
  bool closed = false;

 private:
  std::string name_;
  StringSource bytes_;
};

}  // namespace clarid::testsupport
