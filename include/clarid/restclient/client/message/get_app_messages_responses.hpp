// Result records of GetAppMessages, one per status it knows.
#pragma once

#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::message {

inline constexpr OpInfo kGetAppMessages{"getAppMessages", "GET", "/application/{id}/message"};
using GetAppMessagesOK = StatusRecord<kGetAppMessages, 200, model::PagedMessages>;
using GetAppMessagesBadRequest = StatusRecord<kGetAppMessages, 400, model::Error>;
using GetAppMessagesUnauthorized = StatusRecord<kGetAppMessages, 401, model::Error>;
using GetAppMessagesForbidden = StatusRecord<kGetAppMessages, 403, model::Error>;
using GetAppMessagesNotFound = StatusRecord<kGetAppMessages, 404, model::Error>;
using GetAppMessagesReader =
    Reader<GetAppMessagesOK, GetAppMessagesBadRequest, GetAppMessagesUnauthorized,
           GetAppMessagesForbidden, GetAppMessagesNotFound>;

GetAppMessagesOK NewGetAppMessagesOK();
GetAppMessagesBadRequest NewGetAppMessagesBadRequest();
GetAppMessagesUnauthorized NewGetAppMessagesUnauthorized();
GetAppMessagesForbidden NewGetAppMessagesForbidden();
GetAppMessagesNotFound NewGetAppMessagesNotFound();

}  // namespace clarid::client::message
