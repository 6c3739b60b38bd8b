/*
 * Gives error kinds their printable names and builds error values from a text and a kind. The text
 * is held in a shared, constant object.
 */
#include <clarid/core/error_value.hpp>

namespace clarid {

std::string_view ErrorKindName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kOther:
      return "other";
    case ErrorKind::kTimeout:
      return "timeout";
    case ErrorKind::kCancelled:
      return "cancelled";
    case ErrorKind::kConnectionRefused:
      return "connection refused";
    case ErrorKind::kHostUnreachable:
      return "host unreachable";
    case ErrorKind::kNameNotResolved:
      return "name not resolved";
    case ErrorKind::kTlsFailure:
      return "TLS failure";
    case ErrorKind::kProtocolError:
      return "protocol error";
    case ErrorKind::kAnswerLost:
      return "answer lost";
    case ErrorKind::kAnswerTooLarge:
      return "answer too large";
  }
  // Reached only by a value outside the enumerators; without a default label, compilers can warn
  // about an unhandled new kind.
  return "other";
}

ErrorValue MakeError(std::string text, ErrorKind kind) {
  return ErrorValue(std::make_shared<const TextError>(std::move(text), kind));
}

// The value is built on first use, and later calls return the same object.
const ErrorValue& ErrEOF() {
  static const ErrorValue eof = MakeError("EOF");
  return eof;
}

}  // namespace clarid
