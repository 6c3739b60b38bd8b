/*
 * Creates plain text errors and the shared end-of-input value.
 */
#include "restclient/core/error_value.hpp"

namespace clarid {

ErrorValue MakeError(std::string text) {
  return ErrorValue(std::make_shared<const TextError>(std::move(text)));
}

const ErrorValue& ErrEOF() {
  // Another MakeError("EOF") would not match it under Is().
  static const ErrorValue eof = MakeError("EOF");
  return eof;
}

}  // namespace clarid
