#include "restclient/transport/internal/encoded_body.hpp"

#include <algorithm>
#include <string>
#include <string_view>

namespace clarid::transport_internal {

http::Body EncodedBody(model::EncodedPieces encoded, std::shared_ptr<const void> record) {
  if (encoded.lent.empty()) return http::Body::Text(std::move(encoded.text));
  struct Kept {
    std::string text;
    std::shared_ptr<const void> record;
  };
  auto kept = std::make_shared<const Kept>(Kept{std::move(encoded.text), std::move(record)});
  const std::string_view text = kept->text;
  http::Body body;
  body.pieces.reserve(2 * encoded.lent.size() + 1);
  std::size_t from = 0;
  for (const auto& lent : encoded.lent) {
    const std::size_t at = std::min(lent.at, text.size());
    if (at > from) body.pieces.push_back(text.substr(from, at - from));
    body.pieces.push_back(lent.run);
    from = std::max(from, at);
  }
  if (from < text.size()) body.pieces.push_back(text.substr(from));
  body.owner = std::move(kept);
  return body;
}

}  // namespace clarid::transport_internal
