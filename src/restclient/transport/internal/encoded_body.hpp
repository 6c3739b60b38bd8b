// The body of a request from the encoded form of its record: the encoder's text with the
// runs it lent from the record in place, so a large text goes out from where it lies.
#pragma once

#include <memory>

#include <clarid/model/codec.hpp>
#include <clarid/restclient/http/http_client.hpp>

namespace clarid::transport_internal {

// The pieces in sending order; the body keeps the text and `record`, in which the lent
// runs lie. A run whose place lies past the text's end goes after it.
http::Body EncodedBody(model::EncodedPieces encoded, std::shared_ptr<const void> record);

}  // namespace clarid::transport_internal
