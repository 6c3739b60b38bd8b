#include "config/file_form.hpp"

#include <clarid/model/json_codec.hpp>

namespace clarid::model {

// The file is decoded by the records' own codec, so it reads JSON exactly as the
// server's answers are read. FromLocation is not part of the file.
template <>
struct RecordFields<config::Config> {
  static constexpr std::string_view kName = "Config";
  static constexpr std::tuple kFields{
      Field{"Token", "token", &config::Config::Token},
      Field{"URL", "url", &config::Config::URL},
      Field{"ClientToken", "clientToken", &config::Config::ClientToken},
  };
};

}  // namespace clarid::model

namespace clarid::config {

namespace {

// The JSON string form of one text; the codec cannot fail on text.
std::string quoted(const std::string& text) {
  return model::detail::EncodeJSONValue(model::detail::TypeOf<std::string>(), &text).value();
}

}  // namespace

std::string EncodeFileForm(const Config& record) {
  std::string form =
      "{\n  \"token\": " + quoted(record.Token) + ",\n  \"url\": " + quoted(record.URL);
  if (!record.ClientToken.empty()) form += ",\n  \"clientToken\": " + quoted(record.ClientToken);
  return form + "\n}";
}

Status DecodeFileForm(ByteSource& file, Config& record) { return model::DecodeJSON(file, record); }

}  // namespace clarid::config
