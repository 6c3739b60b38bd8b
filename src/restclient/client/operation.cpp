/*
 * Builds the title that identifies an operation's outcome in text.
 */
#include <clarid/restclient/client/operation.hpp>

namespace clarid::client::detail {
namespace {

// Any code not listed here, 500 or 418 alike, gets the server error suffix.
std::string_view statusSuffix(int code) {
  switch (code) {
    case 200:
      return "OK";
    case 400:
      return "BadRequest";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "NotFound";
    default:
      return "InternalServerError";
  }
}

}  // namespace

// GET, "/message", id "getMessages" and code 404 give "[GET /message][404] getMessagesNotFound".
std::string RecordTitle(const OpInfo& op, int code) {
  std::string title = "[";
  title.append(op.method).append(" ").append(op.path).append("][");
  title.append(std::to_string(code)).append("] ").append(op.id).append(statusSuffix(code));
  return title;
}

}  // namespace clarid::client::detail
