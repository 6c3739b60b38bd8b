/// @file
/// The one shape of every operation: a descriptor, result records per status whose
/// texts come from the descriptor, a reader folding over the listed statuses, a
/// parameter base with timeout, context and HTTP client, and the submit of a call.
///
/// All 24 operations follow it. For an operation `Op` of a service (CreateMessage of
/// the message service, say) there are, in that service's namespace:
/// - `OpParams`, made by `NewOpParams()` with the defaults: a ParamsBase with the
///   operation's own fields (Body, ID, Limit, ...) and their `WithField`/`SetField` pairs;
/// - `OpOK` and one record per error status the operation knows (`OpBadRequest`,
///   `OpUnauthorized`, `OpForbidden`, `OpNotFound`, `OpInternalServerError`): a
///   StatusRecord each, with `NewOpOK()` and so on making an empty one;
/// - `OpReader`, the Reader over those records, and `kOp`, its OpInfo;
/// - the service method `Client::Op(params, auth)`, which returns `Result<OpOK>`.
///
/// A null parameter object stands for the defaults of `NewOpParams()`, a null writer
/// for no credentials. A call blocks the calling thread until the answer is read or the
/// call failed, and never delivers its request twice (there is no retry). Its error is the record
/// of a listed error status (`error.As<OpUnauthorized>()`, with the server's Error as its Payload),
/// the UnexpectedStatusError for any other status, or the failure of the exchange itself
/// (ErrorValue::Kind() says which). Records, parameter objects and results belong to
/// the caller; the call only reads its parameter object.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <clarid/core/context.hpp>
#include <clarid/core/error_value.hpp>
#include <clarid/core/formats.hpp>
#include <clarid/export.hpp>
#include <clarid/model/model.hpp>
#include <clarid/restclient/auth/auth.hpp>
#include <clarid/restclient/client/unexpected_status.hpp>
#include <clarid/restclient/http/http_client.hpp>
#include <clarid/restclient/transport/transport.hpp>

namespace clarid::client {

/// What names an operation: its ID, method and path pattern, and the media type of its
/// request. Every answer is JSON and every operation may go over "http" or "https".
struct OpInfo {
  std::string_view id;
  std::string_view method;
  std::string_view path;
  std::string_view request_media_type = "application/json";
};

struct NoPayload {};
/// A payload that is a list of references to records.
template <class T>
struct ListOf {};

namespace detail {

template <class P>
struct PayloadOf {
  using type = std::shared_ptr<P>;
};
template <class T>
struct PayloadOf<ListOf<T>> {
  using type = model::RefList<T>;
};

/// "[POST /message][401] createMessageUnauthorized"
CLARID_EXPORT std::string RecordTitle(const OpInfo& op, int code);

/// "401 Unauthorized (the answer is text/html, not a record)": the status, and the media
/// type of a body that has no record form.
CLARID_EXPORT std::string NotARecordText(int code, const transport::ClientResponse& response);

/// Decodes the body into the payload; an empty body leaves it as it is.
template <class Payload>
Status DecodePayload(transport::ClientResponse& response, const transport::Consumer& consumer,
                     Payload& payload) {
  model::detail::DecodableTarget<Payload> target(payload);  // on the stack, not the heap
  if (auto decoded = consumer.Consume(response.Body(), target);
      !decoded && !decoded.error().Is(ErrEOF())) {
    return decoded;
  }
  return {};
}

}  // namespace detail

/// The record of one status of one operation; it serves as the success value and, for
/// the error statuses, as the error (recovered with As<Record>()). Its Error() text is
/// "[" method " " path "][" code "] " the operation's ID and status name, two blanks and
/// the printed payload: "[POST /message][401] createMessageUnauthorized  &{Error:...}".
template <const OpInfo& Op, int Code, class P = NoPayload>
class StatusRecord : public ErrorInfoBase {
  static_assert(Code == 200 || Code == 400 || Code == 401 || Code == 403 || Code == 404 ||
                Code == 500);

 public:
  static constexpr int kCode = Code;
  using PayloadType = typename detail::PayloadOf<P>::type;

  PayloadType Payload{};

  int StatusCode() const override { return Code; }
  std::string Error() const override {
    return detail::RecordTitle(Op, Code) + "  " + model::PrintPayload(Payload);
  }
  /// A single record is made before decoding; a list starts absent and gets one record
  /// per element.
  Status readResponse(transport::ClientResponse& response, const transport::Consumer& consumer) {
    if constexpr (std::is_same_v<PayloadType, std::shared_ptr<P>>) {
      Payload = std::make_shared<P>();
      return detail::DecodePayload(response, consumer, *Payload);
    } else {
      return detail::DecodePayload(response, consumer, Payload);
    }
  }
};

/// A status without body: its record has no field and the body is never read.
template <const OpInfo& Op, int Code>
class StatusRecord<Op, Code, NoPayload> : public ErrorInfoBase {
 public:
  static constexpr int kCode = Code;

  int StatusCode() const override { return Code; }
  std::string Error() const override { return detail::RecordTitle(Op, Code) + " "; }
  Status readResponse(transport::ClientResponse&, const transport::Consumer&) { return {}; }
};

/// The record of a listed status whose body has no record form: an HTML page from a proxy
/// in front of the server, say. To As<Record>() and StatusCode() it is that record, with
/// its payload empty, so a refusal is told as one whoever made it; its text names the
/// status and what came instead: "401 Unauthorized (the answer is text/html, not a record)".
template <class Record>
class NotARecord final : public Record {
 public:
  NotARecord(Record record, std::string text) : Record(std::move(record)), text_(std::move(text)) {}
  std::string Error() const override { return text_; }

 private:
  std::string text_;
};

/// Picks the record by status: the success record is the value, each listed error
/// record the error, any other status the unexpected-status error, for which only the
/// start of the body is read. A body that does not decode into the payload gives the
/// decoder's error instead, a body the consumer has no record form for the NotARecord of
/// the status; an empty body leaves the payload empty.
template <class Ok, class... Errs>
class Reader {
 public:
  using OK = Ok;

  explicit Reader(std::shared_ptr<const Formats> formats) : formats(std::move(formats)) {}

  Result<Ok> ReadResponse(transport::ClientResponse& response,
                          const transport::Consumer& consumer) const {
    const int code = response.Code();
    if (code == Ok::kCode) {
      Ok record;
      if (auto read = record.readResponse(response, consumer); !read) {
        return Fail(Undecoded(std::move(record), response, read.error()));
      }
      return record;
    }
    std::optional<ErrorValue> error;
    static_cast<void>((ReadError<Errs>(code, response, consumer, error) || ...));
    if (error) return Fail(std::move(*error));
    return Fail(MakeTypedError<UnexpectedStatusError>("unknown error", response.Snapshot(), code,
                                                      ReadFirstLine(response.Body())));
  }

  std::shared_ptr<const Formats> formats;

 private:
  // A refusal by the consumer keeps the status; any other decoding error is as it came.
  template <class Record>
  static ErrorValue Undecoded(Record record, const transport::ClientResponse& response,
                              ErrorValue error) {
    if (!error.As<transport::RecordRefusedError>()) return error;
    return MakeTypedError<NotARecord<Record>>(std::move(record),
                                              detail::NotARecordText(Record::kCode, response));
  }

  template <class Err>
  static bool ReadError(int code, transport::ClientResponse& response,
                        const transport::Consumer& consumer, std::optional<ErrorValue>& error) {
    if (code != Err::kCode) return false;
    Err record;
    if (auto read = record.readResponse(response, consumer); !read) {
      error = Undecoded(std::move(record), response, read.error());
    } else {
      error = MakeTypedError<Err>(std::move(record));
    }
    return true;
  }
};

/// The fields that every parameter object has after its own: the timeout (30 seconds
/// unless set), a cancellation context and an HTTP client, with their With/Set pairs.
/// The With forms return the object for chaining. A parameter object is read by the
/// call it is passed to and may serve many calls one after another; don't change it
/// while another thread's call reads it.
template <class Derived>
class ParamsBase : public transport::RequestWriter {
 public:
  /// The deadline of the call, counted from its start: connecting, sending and reading
  /// the answer must all end within it (ErrorKind::kTimeout). Ignored when a context is
  /// set: the context's deadline takes its place.
  Derived& WithTimeout(std::chrono::nanoseconds timeout) {
    SetTimeout(timeout);
    return Self();
  }
  void SetTimeout(std::chrono::nanoseconds timeout) { timeout_ = timeout; }
  /// Binds the call to the context instead of the timeout: the call ends when the
  /// context is cancelled (ErrorKind::kCancelled) or its deadline passes
  /// (ErrorKind::kTimeout), and is not limited by time when the context has no deadline
  /// (Context::Background()). The call shares the context; another thread may cancel it.
  Derived& WithContext(std::shared_ptr<clarid::Context> context) {
    SetContext(std::move(context));
    return Self();
  }
  void SetContext(std::shared_ptr<clarid::Context> context) { Context = std::move(context); }
  /// Carries the call through this HTTP client instead of the root client's.
  Derived& WithHTTPClient(std::shared_ptr<http::HttpClient> client) {
    SetHTTPClient(std::move(client));
    return Self();
  }
  void SetHTTPClient(std::shared_ptr<http::HttpClient> client) { HTTPClient = std::move(client); }

  std::shared_ptr<clarid::Context> Context;
  std::shared_ptr<http::HttpClient> HTTPClient;

 protected:
  /// The steps of WriteToRequest, in the order the operations use them.
  void writeTimeout(transport::RequestBuilder& request) const { request.SetTimeout(timeout_); }
  template <class T>
  static void writeBody(transport::RequestBuilder& request, const std::shared_ptr<T>& body) {
    if (body) request.SetBodyParam(model::MakeEncodable(body));
  }
  static void writePath(transport::RequestBuilder& request, std::string name, std::int64_t value) {
    request.SetPathParam(std::move(name), std::to_string(value));
  }
  static void writeQuery(transport::RequestBuilder& request, std::string name,
                         const std::optional<std::int64_t>& value) {
    if (value) request.SetQueryParam(std::move(name), {std::to_string(*value)});
  }

 private:
  Derived& Self() { return static_cast<Derived&>(*this); }

  std::chrono::nanoseconds timeout_ = transport::kDefaultTimeout;
};

/// What each service client holds: the shared transport and format registry. Calls
/// only read it, so one service client serves many threads at once.
class CLARID_EXPORT ServiceClient {
 public:
  ServiceClient(std::shared_ptr<transport::Transport> transport,
                std::shared_ptr<const Formats> formats)
      : transport(std::move(transport)), formats(formats ? std::move(formats) : DefaultFormats()) {}

  /// Meant for set-up: not synchronised with calls in flight.
  void SetTransport(std::shared_ptr<transport::Transport> replacement) {
    transport = std::move(replacement);
  }

 protected:
  /// One call: a parameter object made with its defaults when none is given, a new
  /// reader, the description, one submit, no retry.
  template <class ReaderType, class Params>
  Result<typename ReaderType::OK> Submit(const OpInfo& op, const Params* params,
                                         std::shared_ptr<const auth::AuthInfoWriter> auth) const {
    std::optional<Params> defaults;
    const transport::ClientOperation operation =
        Describe(op, params ? *params : defaults.emplace(), std::move(auth));
    // The reader lives for this call only, while this client holds the formats: it
    // shares them without a count, so concurrent calls write no common counter.
    const ReaderType reader(
        std::shared_ptr<const Formats>(std::shared_ptr<const Formats>(), formats.get()));
    return transport->Submit(operation, [&reader](transport::ClientResponse& response,
                                                  const transport::Consumer& consumer) {
      return reader.ReadResponse(response, consumer);
    });
  }

  /// A call's description: views of the static descriptor, so it is made per call
  /// without allocating, and the call's parameters, context, client and credentials. The
  /// parameter object must outlive the call. Every call starts here, the streaming one too.
  template <class Params>
  static transport::ClientOperation Describe(const OpInfo& op, const Params& params,
                                             std::shared_ptr<const auth::AuthInfoWriter> auth) {
    static constexpr std::string_view kProduces[] = {"application/json"};
    static constexpr std::string_view kSchemes[] = {"http", "https"};
    transport::ClientOperation operation;
    operation.ID = op.id;
    operation.Method = op.method;
    operation.PathPattern = op.path;
    operation.ProducesMediaTypes = kProduces;
    operation.ConsumesMediaTypes = std::span(&op.request_media_type, 1);
    operation.Schemes = kSchemes;
    operation.AuthInfo = std::move(auth);
    operation.Params = &params;
    operation.Context = params.Context;
    operation.Client = params.HTTPClient;
    return operation;
  }

  std::shared_ptr<transport::Transport> transport;
  std::shared_ptr<const Formats> formats;
};

}  // namespace clarid::client
