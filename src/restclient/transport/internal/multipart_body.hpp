// The multipart form (form-data) of a request with file fields, produced while it is
// sent: the connection pulls it piece by piece, so a file is never held whole.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <clarid/core/byte_stream.hpp>

namespace clarid::transport_internal {

// 60 hex digits from the system's random source.
std::string RandomBoundary();

// The file name sent for a stream name: its last slash-separated element (trailing
// slashes dropped, "." for an empty name), backslash and double quote escaped, carriage
// return and line feed written as %0D and %0A so a name cannot add part headers.
std::string MultipartFileName(std::string_view stream_name);

class MultipartBody : public ByteSource {
 public:
  using Files = std::map<std::string, std::vector<std::shared_ptr<NamedByteSource>>>;
  using Fields = std::map<std::string, std::vector<std::string>>;

  // A failure of a file is written as one line to `error_log`.
  MultipartBody(std::string boundary, const Fields& fields, Files files,
                std::function<void(std::string_view)> error_log);
  // Closes every stream that was not read to its end.
  ~MultipartBody() override;

  Result<std::size_t> Read(std::span<char> buffer) override;
  const std::string& Boundary() const { return boundary_; }

 private:
  struct Segment {
    std::string bytes;                      // written first
    std::shared_ptr<NamedByteSource> file;  // then this stream to its end, if any
  };
  Result<std::size_t> ReadFile(Segment& segment, std::span<char> buffer);

  std::string boundary_;
  std::vector<Segment> segments_;
  std::size_t current_ = 0;
  std::size_t offset_ = 0;
  std::function<void(std::string_view)> error_log_;
};

}  // namespace clarid::transport_internal
