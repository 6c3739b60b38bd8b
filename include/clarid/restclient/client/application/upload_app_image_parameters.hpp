/// @file
/// Parameters of UploadAppImage.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::application {

/// The image upload's parameters: the stream to send and the application's ID.
///
/// Who owns the stream: the caller opens it (transport::OpenFile() for a file on disk, or
/// any NamedByteSource of its own) and hands it over with WithFile(); the parameter
/// object shares it. UploadAppImage() reads it on the calling thread, as the connection
/// takes the bytes, so it is never held in memory whole. Once the call has built its
/// request the stream is the call's: the call closes it after its last byte, or when the
/// exchange fails, whatever the outcome, and the caller must neither read nor close it
/// meanwhile. A closed stream cannot be sent again: open a new one for the next upload.
/// A call that fails before anything is sent (no stream, a directory, a file that can no
/// longer be looked up by its name) leaves the stream open and the caller's.
class CLARID_EXPORT UploadAppImageParams : public ParamsBase<UploadAppImageParams> {
 public:
  /// Sent as the form file "file", under the last element of its Name().
  std::shared_ptr<NamedByteSource> File;
  std::int64_t ID = 0;

  UploadAppImageParams& WithFile(std::shared_ptr<NamedByteSource> file) {
    SetFile(std::move(file));
    return *this;
  }
  void SetFile(std::shared_ptr<NamedByteSource> file) { File = std::move(file); }
  UploadAppImageParams& WithID(std::int64_t id) {
    SetID(id);
    return *this;
  }
  void SetID(std::int64_t id) { ID = id; }

  Status WriteToRequest(transport::RequestBuilder& request, const Formats& formats) const override;
};

CLARID_EXPORT UploadAppImageParams NewUploadAppImageParams();

}  // namespace clarid::client::application
