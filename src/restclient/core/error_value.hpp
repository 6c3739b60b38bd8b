// Errors are values: every failure of the library and the program travels as an
// ErrorValue whose Error() text is shown to the user unchanged.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace clarid {

// The base of every typed error. Result records, the unexpected-status error and
// the plain text errors all derive from it.
class ErrorInfoBase {
 public:
  virtual ~ErrorInfoBase() = default;
  virtual std::string Error() const = 0;
};

// One immutable error object, shared. Sentinels (ErrNoneSet, ErrEOF) are recognised
// by identity with Is(); typed records are recovered with As<T>().
class ErrorValue {
 public:
  explicit ErrorValue(std::shared_ptr<const ErrorInfoBase> info) : info_(std::move(info)) {}

  std::string Error() const { return info_->Error(); }

  template <class T>
  const T* As() const {
    return dynamic_cast<const T*>(info_.get());
  }

  bool Is(const ErrorValue& other) const { return info_ == other.info_; }

  const std::shared_ptr<const ErrorInfoBase>& Info() const { return info_; }

 private:
  std::shared_ptr<const ErrorInfoBase> info_;
};

template <class T>
using Result = std::expected<T, ErrorValue>;
using Status = std::expected<void, ErrorValue>;

// An error that is nothing but its text.
class TextError : public ErrorInfoBase {
 public:
  explicit TextError(std::string text) : text_(std::move(text)) {}
  std::string Error() const override { return text_; }

 private:
  std::string text_;
};

ErrorValue MakeError(std::string text);

template <class T, class... Args>
ErrorValue MakeTypedError(Args&&... args) {
  static_assert(std::is_base_of_v<ErrorInfoBase, T>);
  return ErrorValue(std::make_shared<const T>(std::forward<Args>(args)...));
}

inline std::unexpected<ErrorValue> Fail(ErrorValue e) { return std::unexpected(std::move(e)); }
inline std::unexpected<ErrorValue> Fail(std::string text) {
  return std::unexpected(MakeError(std::move(text)));
}

// The end of input before any data: a decoder reports it with this very value, and
// callers that accept an empty body compare against it by identity. Its text is "EOF".
const ErrorValue& ErrEOF();

}  // namespace clarid
