// Result records of GetMessages, one per status it knows.
#pragma once

#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::message {

inline constexpr OpInfo kGetMessages{"getMessages", "GET", "/message"};
using GetMessagesOK = StatusRecord<kGetMessages, 200, model::PagedMessages>;
using GetMessagesBadRequest = StatusRecord<kGetMessages, 400, model::Error>;
using GetMessagesUnauthorized = StatusRecord<kGetMessages, 401, model::Error>;
using GetMessagesForbidden = StatusRecord<kGetMessages, 403, model::Error>;
using GetMessagesReader =
    Reader<GetMessagesOK, GetMessagesBadRequest, GetMessagesUnauthorized, GetMessagesForbidden>;

GetMessagesOK NewGetMessagesOK();
GetMessagesBadRequest NewGetMessagesBadRequest();
GetMessagesUnauthorized NewGetMessagesUnauthorized();
GetMessagesForbidden NewGetMessagesForbidden();

}  // namespace clarid::client::message
