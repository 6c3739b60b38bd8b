/*
 * Checks and fills the placeholders in a program's arguments. Both public functions go through the
 * same walk, one with callbacks that do nothing and one with callbacks that build the text, so
 * they agree on what is valid. walk looks names up in kFields, and valueOf gives the message's
 * text for the field found.
 */
#include "command/watch/placeholders.hpp"

#include <array>
#include <optional>

namespace clarid::command::watch {

namespace {

enum class Field { kTitle, kMessage, kPriority, kId, kAppId, kDate };

// A new placeholder needs a row here, a case in valueOf and a mention in the error text of
// CheckPlaceholders.
constexpr std::array<std::pair<std::string_view, Field>, 6> kFields{{
    {"title", Field::kTitle},
    {"message", Field::kMessage},
    {"priority", Field::kPriority},
    {"id", Field::kId},
    {"appid", Field::kAppId},
    {"date", Field::kDate},
}};

std::string valueOf(Field field, const model::Message& message) {
  switch (field) {
    case Field::kTitle:
      return message.Title;
    case Field::kMessage:
      return message.Message;
    case Field::kPriority:
      return std::to_string(message.Priority);
    case Field::kId:
      return std::to_string(message.ID);
    case Field::kAppId:
      return std::to_string(message.ApplicationID);
    case Field::kDate:
      break;
  }
  // A date that cannot be formatted becomes an empty text, not a failure.
  auto date = message.Date.FormatRFC3339();
  return date ? *date : std::string();
}

// Walks the argument once: `literal` gets each run of plain text (a doubled brace as
// one), `field` each placeholder. Returns the fault, if any.
template <class Literal, class Placeholder>
std::optional<std::string> walk(std::string_view argument, Literal literal,
                                Placeholder placeholder) {
  // Example: "{title}: {{{id}}}" with title Up and id 7 gives "Up: {7}".
  std::size_t at = 0;
  while (at < argument.size()) {
    const std::size_t brace = argument.find_first_of("{}", at);
    if (brace == std::string_view::npos) {
      literal(argument.substr(at));
      return std::nullopt;
    }
    literal(argument.substr(at, brace - at));
    // Tested before anything else about the brace, so "{{title}}" yields the text {title} and not
    // the message's title.
    if (brace + 1 < argument.size() && argument[brace + 1] == argument[brace]) {
      literal(argument.substr(brace, 1));
      at = brace + 2;
      continue;
    }
    if (argument[brace] == '}') return "a lone }";
    const std::size_t close = argument.find('}', brace);
    if (close == std::string_view::npos) return "a lone {";
    // The name must match a row exactly: "{}", "{Title}" and "{ id }" are all refused.
    const std::string_view name = argument.substr(brace + 1, close - brace - 1);
    bool known = false;
    for (const auto& [field_name, field] : kFields) {
      if (name == field_name) {
        placeholder(field);
        known = true;
      }
    }
    if (!known) return "no placeholder {" + std::string(name) + "}";
    at = close + 1;
  }
  return std::nullopt;
}

}  // namespace

Status CheckPlaceholders(std::string_view argument) {
  const auto fault = walk(
      argument, [](std::string_view) {}, [](Field) {});
  if (!fault) return {};
  return Fail("invalid program argument \"" + std::string(argument) + "\": " + *fault +
              " (placeholders are {title} {message} {priority} {id} {appid} {date}; {{ and }} "
              "stand for braces)");
}

std::string FillPlaceholders(std::string_view argument, const model::Message& message) {
  std::string filled;
  // Values are appended and not walked again, so a title that contains "{id}" keeps it as text.
  const auto fault = walk(
      argument, [&](std::string_view text) { filled += text; },
      [&](Field field) { filled += valueOf(field, message); });
  // Callbacks before a fault have already run, so the half-filled text is dropped for the
  // original.
  return fault ? std::string(argument) : filled;
}

}  // namespace clarid::command::watch
