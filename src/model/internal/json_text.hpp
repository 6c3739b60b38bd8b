// What the JSON encoder and decoder share beyond the field tables: a text written as a
// JSON string by the encoder's rules, and the text inside a JSONObject, which only the
// decoder sets.
#pragma once

#include <string>
#include <string_view>

#include <clarid/model/json_object.hpp>

namespace clarid::model_internal {

// `text` as a JSON string, quotes included, escaped as every text of a record is.
void AppendJSONString(std::string& out, std::string_view text);

}  // namespace clarid::model_internal

namespace clarid::model::detail {

struct JSONObjectText {
  static std::string& Of(JSONObject& object) { return object.text_; }
};

}  // namespace clarid::model::detail
