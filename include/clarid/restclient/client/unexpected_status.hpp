/// @file
/// The error for a status that an operation does not list, 201 and 204 included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <clarid/core/byte_stream.hpp>
#include <clarid/core/error_value.hpp>
#include <clarid/export.hpp>
#include <clarid/restclient/transport/client_response.hpp>

namespace clarid::client {

/// At most this much of an unexpected answer's body is read for its text; the rest is
/// not read.
inline constexpr std::size_t kBodyReadLimit = 4096;
/// At most this many characters of the body's first line are shown.
inline constexpr std::size_t kBodyShownCharacters = 200;

/// The body up to its first line feed (not included), read only until that line feed, the
/// end of the body or one character more than kBodyShownCharacters has come (at most
/// kBodyReadLimit bytes); a body that fails gives what came before the failure. The rest
/// is left unread: the client's connection it came on is closed, not drained.
CLARID_EXPORT std::string ReadFirstLine(ByteSource& body);

/// The error of a status the operation does not list; StatusCode() is that status and
/// Response what stays of the answer.
class CLARID_EXPORT UnexpectedStatusError : public ErrorInfoBase {
 public:
  UnexpectedStatusError(std::string operation,
                        std::shared_ptr<const transport::ResponseSnapshot> response,
                        std::int64_t code, std::string body_line = {})
      : OperationName(std::move(operation)),
        Response(std::move(response)),
        Code(code),
        BodyLine(std::move(body_line)) {}

  /// "unknown error (status 404): Not Found: 404 page not found": what the server said,
  /// its reason phrase and the first line of its body (cut after kBodyShownCharacters
  /// characters), on one line with control characters escaped.
  std::string Error() const override;
  int StatusCode() const override { return static_cast<int>(Code); }

  std::string OperationName;
  std::shared_ptr<const transport::ResponseSnapshot> Response;
  std::int64_t Code;
  std::string BodyLine;  ///< as read, unescaped and uncut
};

}  // namespace clarid::client
