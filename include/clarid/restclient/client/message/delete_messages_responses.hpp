/// @file
/// Result records of DeleteMessages, one per status it knows.
#pragma once

#include <clarid/export.hpp>
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::message {

// Maps the answers to deleting all messages: 200 has no payload, and 401 and 403 are the listed
// errors. A 400 or 404, which DeleteMessage lists, ends here in UnexpectedStatusError.
inline constexpr OpInfo kDeleteMessages{"deleteMessages", "DELETE", "/message"};
using DeleteMessagesOK = StatusRecord<kDeleteMessages, 200>;
using DeleteMessagesUnauthorized = StatusRecord<kDeleteMessages, 401, model::Error>;
using DeleteMessagesForbidden = StatusRecord<kDeleteMessages, 403, model::Error>;
using DeleteMessagesReader =
    Reader<DeleteMessagesOK, DeleteMessagesUnauthorized, DeleteMessagesForbidden>;

// Says that the status was 200 and nothing more; the body is not read.
CLARID_EXPORT DeleteMessagesOK NewDeleteMessagesOK();
CLARID_EXPORT DeleteMessagesUnauthorized NewDeleteMessagesUnauthorized();
CLARID_EXPORT DeleteMessagesForbidden NewDeleteMessagesForbidden();

}  // namespace clarid::client::message
