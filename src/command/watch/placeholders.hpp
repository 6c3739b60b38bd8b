// The placeholders of the program's arguments: {title}, {message}, {priority}, {id},
// {appid} and {date}, with {{ and }} for braces. Each argument stays one argument,
// whatever the message's text holds; no shell ever reads it.
#pragma once

#include <string>
#include <string_view>

#include <clarid/core/error_value.hpp>
#include <clarid/model/message.hpp>

namespace clarid::command::watch {

// Whether every brace of `argument` is a placeholder or a doubled brace; the error names
// the argument and what is wrong in it.
Status CheckPlaceholders(std::string_view argument);

// `argument` with each placeholder replaced by the message's value (the date in RFC 3339,
// as CLARID_DATE). An argument that CheckPlaceholders refuses comes back as it is.
std::string FillPlaceholders(std::string_view argument, const model::Message& message);

}  // namespace clarid::command::watch
