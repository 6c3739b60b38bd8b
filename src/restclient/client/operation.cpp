/*
 * Builds the texts that describe an operation's answers: a title for a record, and a sentence for
 * an answer whose media type gives no record. Both look up words by status code, and a code
 * outside the tables, such as 502, gets the wording of 500.
 */
#include <clarid/restclient/client/operation.hpp>

#include "restclient/transport/internal/media_type.hpp"

namespace clarid::client::detail {
namespace {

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

std::string_view reasonPhrase(int code) {
  switch (code) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    default:
      return "Internal Server Error";
  }
}

}  // namespace

std::string NotARecordText(int code, const transport::ClientResponse& response) {
  // Only a consumer of another type than JSON refuses, so the header is there.
  const std::string header = response.GetHeader("Content-Type").value_or("");
  auto media_type = transport_internal::ParseMediaType(header);
  std::string text = std::to_string(code);
  text.append(" ").append(reasonPhrase(code)).append(" (the answer is ");
  // A Content-Type that does not parse is shown as it came.
  return text.append(media_type ? *media_type : header).append(", not a record)");
}

// Method GET, path "/x", id "list" and code 404 give "[GET /x][404] listNotFound".
std::string RecordTitle(const OpInfo& op, int code) {
  std::string title = "[";
  title.append(op.method).append(" ").append(op.path).append("][");
  title.append(std::to_string(code)).append("] ").append(op.id).append(statusSuffix(code));
  return title;
}

}  // namespace clarid::client::detail
