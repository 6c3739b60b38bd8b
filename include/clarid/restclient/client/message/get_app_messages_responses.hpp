/// @file
/// Result records of GetAppMessages, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::message {

// Maps the answers to paging through one application's messages: 200 gives PagedMessages, 400,
// 401, 403 and 404 give error records, and a 500 becomes UnexpectedStatusError with the first line
// of the body.
inline constexpr OpInfo kGetAppMessages{"getAppMessages", "GET", "/application/{id}/message"};
using GetAppMessagesOK = StatusRecord<kGetAppMessages, 200, model::PagedMessages>;
using GetAppMessagesBadRequest = StatusRecord<kGetAppMessages, 400, model::Error>;
using GetAppMessagesUnauthorized = StatusRecord<kGetAppMessages, 401, model::Error>;
using GetAppMessagesForbidden = StatusRecord<kGetAppMessages, 403, model::Error>;
using GetAppMessagesNotFound = StatusRecord<kGetAppMessages, 404, model::Error>;
using GetAppMessagesReader =
    Reader<GetAppMessagesOK, GetAppMessagesBadRequest, GetAppMessagesUnauthorized,
           GetAppMessagesForbidden, GetAppMessagesNotFound>;

// Payload is null until readResponse makes the page; a body that fails to decode gives the caller
// the decoder's error and no partial page.
CLARID_EXPORT GetAppMessagesOK NewGetAppMessagesOK();
CLARID_EXPORT GetAppMessagesBadRequest NewGetAppMessagesBadRequest();
CLARID_EXPORT GetAppMessagesUnauthorized NewGetAppMessagesUnauthorized();
CLARID_EXPORT GetAppMessagesForbidden NewGetAppMessagesForbidden();
// Unlike GetMessages, this operation names an application in its path and lists a 404.
CLARID_EXPORT GetAppMessagesNotFound NewGetAppMessagesNotFound();

}  // namespace clarid::client::message
