/// @file
/// Result records of UploadAppImage, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::application {

// Ties the image upload's descriptor to a result record for each status it lists and folds these
// into a reader. A 200 yields the Application; 400, 401, 403, 404 and 500 yield records holding
// the server's Error; any other status, such as 413, becomes UnexpectedStatusError. The descriptor
// replaces OpInfo's JSON default with multipart/form-data for the request, while the answer is
// still read as JSON.
inline constexpr OpInfo kUploadAppImage{"uploadAppImage", "POST", "/application/{id}/image",
                                        "multipart/form-data"};
using UploadAppImageOK = StatusRecord<kUploadAppImage, 200, model::Application>;
using UploadAppImageBadRequest = StatusRecord<kUploadAppImage, 400, model::Error>;
using UploadAppImageUnauthorized = StatusRecord<kUploadAppImage, 401, model::Error>;
using UploadAppImageForbidden = StatusRecord<kUploadAppImage, 403, model::Error>;
using UploadAppImageNotFound = StatusRecord<kUploadAppImage, 404, model::Error>;
using UploadAppImageInternalServerError = StatusRecord<kUploadAppImage, 500, model::Error>;
using UploadAppImageReader =
    Reader<UploadAppImageOK, UploadAppImageBadRequest, UploadAppImageUnauthorized,
           UploadAppImageForbidden, UploadAppImageNotFound, UploadAppImageInternalServerError>;

// Payload is null in a new record; readResponse makes the Application before decoding, so after an
// empty body it is present but default-constructed.
CLARID_EXPORT UploadAppImageOK NewUploadAppImageOK();
CLARID_EXPORT UploadAppImageBadRequest NewUploadAppImageBadRequest();
CLARID_EXPORT UploadAppImageUnauthorized NewUploadAppImageUnauthorized();
CLARID_EXPORT UploadAppImageForbidden NewUploadAppImageForbidden();
CLARID_EXPORT UploadAppImageNotFound NewUploadAppImageNotFound();
CLARID_EXPORT UploadAppImageInternalServerError NewUploadAppImageInternalServerError();

}  // namespace clarid::client::application
