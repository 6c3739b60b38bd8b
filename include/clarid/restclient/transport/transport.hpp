// The one component of the REST client that talks HTTP: it turns an operation
// description into exactly one exchange and hands the answer to the operation's reader.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <clarid/core/error_value.hpp>
#include <clarid/core/formats.hpp>
#include <clarid/restclient/http/http_client.hpp>
#include <clarid/restclient/http/websocket.hpp>
#include <clarid/restclient/transport/codecs.hpp>
#include <clarid/restclient/transport/operation.hpp>

namespace clarid::transport {

// The deadline of a call whose parameter object sets none of its own.
inline constexpr std::chrono::nanoseconds kDefaultTimeout = std::chrono::seconds(30);

class Transport {
 public:
  // The base path gets a leading "/" when it lacks one. Without an HTTP client the
  // transport makes one at its first submit. Debugging is on when DEBUG or
  // CLARID_DEBUG is non-empty now.
  Transport(std::string host, std::string base_path, std::vector<std::string> schemes,
            std::shared_ptr<http::HttpClient> client = nullptr);

  // One exchange; the outcome is the reader's, or the transport's own error.
  Status Submit(const ClientOperation& operation) const;

  // The operation's request as a WebSocket upgrade, the same request as Submit would send
  // (address, headers, credentials); its timeout bounds the opening. A refusal goes to the
  // operation's reader like any answer, and the reader's error is the outcome.
  Result<std::unique_ptr<http::WebSocket>> OpenWebSocket(
      const ClientOperation& operation, std::chrono::nanoseconds idle_timeout) const;

  const std::string& Host() const { return host_; }
  const std::string& BasePath() const { return base_path_; }
  const std::vector<std::string>& Schemes() const { return schemes_; }
  bool Debug() const { return debug_; }

  // Set-up before use: where dumps and the upload's error lines go (standard error by
  // default), and whether dumps are written.
  void SetDebug(bool on) { debug_ = on; }
  void SetDiagnostics(std::ostream& out) { diagnostics_ = &out; }

 private:
  struct Prepared;
  Result<Prepared> Prepare(const ClientOperation& operation) const;
  http::HttpClient& ClientFor(const ClientOperation& operation) const;
  Status Consume(const ClientOperation& operation, http::Response& response) const;
  void Log(const std::string& text) const;

  std::string host_;
  std::string base_path_;
  std::vector<std::string> schemes_;
  bool debug_;
  std::shared_ptr<const Formats> formats_;
  Consumers consumers_;
  Producers producers_;
  std::ostream* diagnostics_;
  mutable std::mutex diagnostics_mutex_;
  mutable std::once_flag client_once_;
  mutable std::shared_ptr<http::HttpClient> client_;
};

// The scheme of a request: from the transport's list, else the operation's, else "http";
// a list prefers "https" when it has more than one entry and holds it.
std::string PickScheme(const std::vector<std::string>& transport_schemes,
                       const std::vector<std::string>& operation_schemes);

}  // namespace clarid::transport
