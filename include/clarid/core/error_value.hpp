/// @file
/// Errors are values: every failure of the library and the program travels as an
/// ErrorValue whose Error() text is shown to the user unchanged.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <clarid/export.hpp>

namespace clarid {

/// What went wrong in an exchange, for programs that branch on it without matching texts.
/// The four from kConnectionRefused to kTlsFailure promise that no byte of the request
/// reached a socket, so the request may be sent again; a call that followed a redirect
/// had its request read by the first server, and a hop that fails so is kAnswerLost.
enum class ErrorKind {
  kOther,              ///< no exchange failed (records, parse errors, plain texts)
  kTimeout,            ///< the call's deadline passed
  kCancelled,          ///< the call's context was cancelled
  kConnectionRefused,  ///< nothing listens at the address (nothing was sent)
  kHostUnreachable,    ///< network or host unreachable (nothing was sent)
  kNameNotResolved,    ///< the host name did not resolve (nothing was sent)
  kTlsFailure,         ///< the TLS handshake failed (nothing of the request was sent)
  kProtocolError,      ///< the answer broke HTTP, or the connection broke mid-exchange
  kAnswerLost,         ///< the request (or part of it) was sent and no answer came
  kAnswerTooLarge,     ///< the answer passed the configured size limit
};

/// "timeout", "connection refused", ...: the kind in words, for logs and test output.
CLARID_EXPORT std::string_view ErrorKindName(ErrorKind kind);

/// The base of every typed error. Result records, the unexpected-status error and
/// the plain text errors all derive from it; a user's own errors may too (MakeTypedError).
class CLARID_EXPORT ErrorInfoBase {
 public:
  virtual ~ErrorInfoBase() = default;
  /// The text shown to the user, exactly as the program prints it.
  virtual std::string Error() const = 0;
  /// The HTTP status the error stands for, 0 when there was none.
  virtual int StatusCode() const { return 0; }
  /// How the exchange failed; ErrorKind::kOther for everything that is no failed exchange.
  virtual ErrorKind Kind() const { return ErrorKind::kOther; }
};

/// One immutable error object, shared. Sentinels (ErrNoneSet, ErrEOF) are recognised
/// by identity with Is(); typed records are recovered with As<T>(). Copies are cheap and
/// may be read from any thread.
class CLARID_EXPORT ErrorValue {
 public:
  explicit ErrorValue(std::shared_ptr<const ErrorInfoBase> info) : info_(std::move(info)) {}

  /// The text meant for the user, e.g. "[POST /message][401] createMessageUnauthorized  &{...}".
  std::string Error() const { return info_->Error(); }
  /// The HTTP status of a status record or an unexpected status; 0 when there was none.
  int StatusCode() const { return info_->StatusCode(); }
  /// How an exchange failed, for a program that branches without matching texts.
  ErrorKind Kind() const { return info_->Kind(); }

  /// The error as the record type T (e.g. CreateMessageUnauthorized, UnexpectedStatusError),
  /// or nullptr when it is another. The pointer lives as long as this value or a copy.
  template <class T>
  const T* As() const {
    return dynamic_cast<const T*>(info_.get());
  }

  /// True when both share one error object: how a sentinel such as ErrEOF() is recognised.
  bool Is(const ErrorValue& other) const { return info_ == other.info_; }

  /// The shared error object itself.
  const std::shared_ptr<const ErrorInfoBase>& Info() const { return info_; }

 private:
  std::shared_ptr<const ErrorInfoBase> info_;
};

/// A value or the error in its place; Status (Result<void>) is the same without a value.
/// Nothing is added to std::expected but [[nodiscard]]: a failure cannot be dropped
/// unread, and a caller that drops one on purpose says so with static_cast<void>.
template <class T>
class [[nodiscard]] Result : public std::expected<T, ErrorValue> {
 public:
  using std::expected<T, ErrorValue>::expected;
};

using Status = Result<void>;

/// An error that is nothing but its text, and the kind of failure it tells of.
class CLARID_EXPORT TextError : public ErrorInfoBase {
 public:
  explicit TextError(std::string text, ErrorKind kind = ErrorKind::kOther)
      : text_(std::move(text)), kind_(kind) {}
  std::string Error() const override { return text_; }
  ErrorKind Kind() const override { return kind_; }

 private:
  std::string text_;
  ErrorKind kind_;
};

/// An error of the text alone (a TextError).
CLARID_EXPORT ErrorValue MakeError(std::string text, ErrorKind kind = ErrorKind::kOther);

/// An error of the record type T, built from the arguments.
template <class T, class... Args>
ErrorValue MakeTypedError(Args&&... args) {
  static_assert(std::is_base_of_v<ErrorInfoBase, T>);
  return ErrorValue(std::make_shared<const T>(std::forward<Args>(args)...));
}

/// The error side of a Result, for `return Fail(...)`.
inline std::unexpected<ErrorValue> Fail(ErrorValue e) { return std::unexpected(std::move(e)); }
/// The error side of a Result made of a text alone.
inline std::unexpected<ErrorValue> Fail(std::string text) {
  return std::unexpected(MakeError(std::move(text)));
}

/// The end of input before any data: a decoder reports it with this very value, and
/// callers that accept an empty body compare against it by identity. Its text is "EOF".
CLARID_EXPORT const ErrorValue& ErrEOF();

}  // namespace clarid
