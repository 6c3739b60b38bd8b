#include <clarid/model/json_object.hpp>

#include <boost/json/stream_parser.hpp>

#include <clarid/model/json_codec.hpp>

namespace clarid::model {

// Boost.JSON checks that the text is one value and nothing more; the decoder then writes
// it in the compact form that a record's member keeps.
Result<JSONObject> JSONObject::Parse(std::string_view text) {
  boost::json::parse_options options;
  options.allow_invalid_utf8 = true;
  options.max_depth = 1000;
  boost::json::stream_parser parser({}, options);
  boost::json::error_code ec;
  parser.write(text.data(), text.size(), ec);
  if (!ec) parser.finish(ec);
  if (ec) return Fail("invalid JSON: " + ec.message());
  if (!parser.release().is_object()) return Fail("not a JSON object");
  JSONObject object;
  StringSource body{std::string(text)};
  if (auto decoded = detail::DecodeJSONValue(body, detail::TypeOf<JSONObject>(), &object);
      !decoded) {
    return Fail(decoded.error());
  }
  return object;
}

}  // namespace clarid::model
