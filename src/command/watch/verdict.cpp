#include "command/watch/verdict.hpp"

#include <cctype>
#include <string_view>
#include <utility>

#include <clarid/restclient/clarid/url.hpp>
#include <clarid/restclient/http/websocket.hpp>

namespace clarid::command::watch {

namespace {

// The phrases of the statuses the watcher names; the others go by their number.
std::string statusText(int code) {
  static constexpr std::pair<int, std::string_view> kPhrases[] = {
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {408, "Request Timeout"},
      {410, "Gone"},
      {426, "Upgrade Required"},
      {429, "Too Many Requests"},
      {500, "Internal Server Error"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
  };
  for (const auto& [known, phrase] : kPhrases) {
    if (known == code) return std::to_string(code) + " " + std::string(phrase);
  }
  return "status " + std::to_string(code);
}

// The library's failed exchanges read `Get "URL": cause`; the cause is what people need.
std::string withoutRequest(const std::string& text) {
  const std::size_t quote = text.find(" \"");
  if (quote == std::string::npos || quote == 0) return text;
  for (std::size_t i = 0; i < quote; ++i) {
    if (!std::isalpha(static_cast<unsigned char>(text[i]))) return text;
  }
  const std::size_t end = text.find("\": ", quote + 2);
  return end == std::string::npos ? text : text.substr(end + 3);
}

std::string basePath(const std::string& address) {
  auto parsed = ParseURLReference(address);
  std::string path = parsed ? parsed->Path : std::string();
  return path.empty() ? "/" : path;
}

// The TLS layer's own words for a chain it could not verify; the kind alone also covers
// handshakes that a restarting server broke off.
bool isUntrustedCertificate(const ErrorValue& error) {
  return error.Error().find("tls: certificate verify failed") != std::string::npos;
}

}  // namespace

std::string ReasonOf(const ErrorValue& error) {
  if (const int code = error.StatusCode(); code != 0) return statusText(code);
  std::string reason = withoutRequest(error.Error());
  // The wire's word for a connection that simply ended.
  if (reason == "EOF") return "the server closed the connection";
  return reason;
}

std::optional<std::string> StopLine(const ErrorValue& error, const std::string& address,
                                    bool subscribed) {
  const int code = error.StatusCode();
  if (code == 401 || code == 403) {
    return address + " refused the client token (" + statusText(code) +
           "): give the right one with --token, CLARID_CLIENT_TOKEN or \"clientToken\" in the "
           "configuration file";
  }
  if (const auto* closed = error.As<http::WebSocketClosedError>();
      closed && closed->CloseCode() == 1008) {
    return address + " refused this client: " + ReasonOf(error) + "; check the client token";
  }
  if (subscribed) return std::nullopt;
  if (code == 404) {
    return address + " answered 404 Not Found: no Clarid server at the base path \"" +
           basePath(address) + "\"; check the url";
  }
  if (code >= 400 && code < 500 && code != 408 && code != 429) {
    return address + " answered " + statusText(code) + "; check the url";
  }
  if (isUntrustedCertificate(error)) {
    return ReasonOf(error) +
           "; for a server whose certificate comes from an authority of its own, name that "
           "authority with SSL_CERT_FILE or SSL_CERT_DIR";
  }
  return std::nullopt;
}

}  // namespace clarid::command::watch
