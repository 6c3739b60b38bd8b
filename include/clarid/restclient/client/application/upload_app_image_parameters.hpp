// Parameters of UploadAppImage.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::application {

class CLARID_EXPORT UploadAppImageParams : public ParamsBase<UploadAppImageParams> {
 public:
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
