/// @file
/// A JSON object that the client passes on without knowing its members (a message's
/// extras, where servers keep rich content), kept as its compact JSON text.
#pragma once

#include <string>
#include <string_view>

#include <clarid/core/error_value.hpp>
#include <clarid/export.hpp>

namespace clarid::model {

namespace detail {
struct JSONObjectText;
}

/// One JSON object in its compact form: no blanks between its tokens, strings escaped as
/// the encoder escapes text, numbers as they were written. The empty object `{}` and the
/// absent one are the same: Text() is empty, and a record leaves the member out.
class CLARID_EXPORT JSONObject {
 public:
  /// The empty object.
  JSONObject() = default;

  /// The object that `text` holds, blanks around it allowed. Fails with "invalid JSON: "
  /// and the reason when `text` is not one JSON value, and with "not a JSON object" when
  /// the value is of another kind.
  static Result<JSONObject> Parse(std::string_view text);

  /// The compact JSON text; empty for the empty object.
  const std::string& Text() const { return text_; }
  /// True for the empty object.
  bool Empty() const { return text_.empty(); }

  /// Equal when their compact texts are.
  friend bool operator==(const JSONObject&, const JSONObject&) = default;

 private:
  friend struct detail::JSONObjectText;
  std::string text_;
};

}  // namespace clarid::model
