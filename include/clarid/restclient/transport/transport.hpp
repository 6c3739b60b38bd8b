/// @file
/// The one component of the REST client that talks HTTP: it turns an operation
/// description into exactly one exchange and hands the answer to the operation's reader.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <clarid/core/byte_stream.hpp>
#include <clarid/core/error_value.hpp>
#include <clarid/core/formats.hpp>
#include <clarid/export.hpp>
#include <clarid/restclient/http/http_client.hpp>
#include <clarid/restclient/http/websocket.hpp>
#include <clarid/restclient/transport/client_response.hpp>
#include <clarid/restclient/transport/codecs.hpp>
#include <clarid/restclient/transport/operation.hpp>
#include <clarid/restclient/transport/request_builder.hpp>

namespace clarid::transport {

/// The deadline of a call whose parameter object sets none of its own.
inline constexpr std::chrono::nanoseconds kDefaultTimeout = std::chrono::seconds(30);

/// What a transport takes from its world; an empty member keeps the default it names.
struct TransportOptions {
  /// Where DEBUG and CLARID_DEBUG are read, once, when the transport is made. Empty: the
  /// process environment.
  std::function<std::optional<std::string>(std::string_view)> getenv;
  /// Takes each debug dump and each error line of an upload, without its final newline,
  /// never two at once. Empty: standard error, a newline after each.
  std::function<void(std::string_view)> log;
  /// Makes the HTTP client at the first submit when the transport was given none. Empty:
  /// http::MakeHttpClient().
  std::function<std::shared_ptr<http::HttpClient>()> make_client;
};

/// Shared by the service clients of one root client. Submits only read it, so they may
/// run on many threads at once; the setters are for set-up before the first call.
class CLARID_EXPORT Transport {
 public:
  /// The base path gets a leading "/" when it lacks one. Without an HTTP client the
  /// transport makes one at its first submit. Debugging is on when DEBUG or
  /// CLARID_DEBUG is non-empty now.
  Transport(std::string host, std::string base_path, std::vector<std::string> schemes,
            std::shared_ptr<http::HttpClient> client = nullptr, TransportOptions options = {});

  /// One exchange; the outcome is the reader's, or the transport's own error.
  Status Submit(const ClientOperation& operation) const;
  /// One exchange whose answer `read` turns into the call's value (a Result), in place of
  /// the operation's reader; the value comes back as the outcome.
  template <class Read>
  auto Submit(const ClientOperation& operation, const Read& read) const
      -> std::invoke_result_t<const Read&, ClientResponse&, const Consumer&>;

  /// The operation's request as a WebSocket upgrade, the same request as Submit would send
  /// (address, headers, credentials); its timeout bounds the opening. A refusal goes to the
  /// operation's reader like any answer, and the reader's error is the outcome.
  Result<std::unique_ptr<http::WebSocket>> OpenWebSocket(
      const ClientOperation& operation, std::chrono::nanoseconds idle_timeout) const;

  const std::string& Host() const { return host_; }
  const std::string& BasePath() const { return base_path_; }
  const std::vector<std::string>& Schemes() const { return schemes_; }
  bool Debug() const { return debug_; }

  /// Set-up before use, for callers that made the transport without options: whether
  /// dumps are written, and an ostream in place of the log (a newline after each entry).
  void SetDebug(bool on) { debug_ = on; }
  void SetDiagnostics(std::ostream& out);

 private:
  // An answer ready for a reader: its body (the dump's copy when debugging) and the
  // consumer its media type chose.
  struct Answer {
    std::unique_ptr<http::Response> response;
    std::optional<StringSource> dumped_body;
    const Consumer* consumer = nullptr;
  };
  struct Prepared;
  struct BodyHeaders;
  // The log's one lock, shared with the bodies that write to it while they are sent.
  struct LogSink;
  Result<Prepared> Prepare(const ClientOperation& operation) const;
  Result<RequestBuilder> Build(const ClientOperation& operation) const;
  Status WriteBody(const RequestBuilder& builder, std::string_view media_type, BodyHeaders& headers,
                   http::Request& request) const;
  http::RequestUrl TargetFor(const ClientOperation& operation, const RequestBuilder& builder) const;
  http::HttpClient& ClientFor(const ClientOperation& operation) const;
  Result<Answer> Exchange(const ClientOperation& operation) const;
  Status Ready(http::Response& response, Answer& answer) const;
  Status Consume(const ClientOperation& operation, http::Response& response) const;
  void Log(std::string_view text) const;

  std::string host_;
  std::string base_path_;
  std::vector<std::string> schemes_;
  bool debug_;
  std::shared_ptr<const Formats> formats_;
  Consumers consumers_;
  Producers producers_;
  std::shared_ptr<LogSink> log_;
  std::function<std::shared_ptr<http::HttpClient>()> make_client_;
  mutable std::once_flag client_once_;
  mutable std::shared_ptr<http::HttpClient> client_;
};

template <class Read>
auto Transport::Submit(const ClientOperation& operation, const Read& read) const
    -> std::invoke_result_t<const Read&, ClientResponse&, const Consumer&> {
  auto answer = Exchange(operation);
  if (!answer) return Fail(answer.error());
  ClientResponse raw(*answer->response, answer->dumped_body ? &*answer->dumped_body : nullptr);
  return read(raw, *answer->consumer);
}

/// The scheme of a request: from the transport's list, else the operation's, else "http";
/// a list prefers "https" when it has more than one entry and holds it.
CLARID_EXPORT std::string PickScheme(const std::vector<std::string>& transport_schemes,
                                     std::span<const std::string_view> operation_schemes);

}  // namespace clarid::transport
