/// @file
/// Result records of GetMessages, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::message {

// Maps the answers to paging through all messages: 200 gives PagedMessages, and 400, 401 and 403
// give error records. The descriptor is inline, so each file including it names the same object
// and thus the same record types.
inline constexpr OpInfo kGetMessages{"getMessages", "GET", "/message"};
using GetMessagesOK = StatusRecord<kGetMessages, 200, model::PagedMessages>;
using GetMessagesBadRequest = StatusRecord<kGetMessages, 400, model::Error>;
using GetMessagesUnauthorized = StatusRecord<kGetMessages, 401, model::Error>;
using GetMessagesForbidden = StatusRecord<kGetMessages, 403, model::Error>;
using GetMessagesReader =
    Reader<GetMessagesOK, GetMessagesBadRequest, GetMessagesUnauthorized, GetMessagesForbidden>;

// After an empty 200 body the reader still returns this record, with a default-constructed page.
CLARID_EXPORT GetMessagesOK NewGetMessagesOK();
CLARID_EXPORT GetMessagesBadRequest NewGetMessagesBadRequest();
CLARID_EXPORT GetMessagesUnauthorized NewGetMessagesUnauthorized();
CLARID_EXPORT GetMessagesForbidden NewGetMessagesForbidden();

}  // namespace clarid::client::message
