/// @file
/// A notification as the server stores it.
#pragma once

#include <cstdint>
#include <string>

#include <clarid/model/date_time.hpp>
#include <clarid/model/field_table.hpp>
#include <clarid/model/json_object.hpp>

namespace clarid::model {

/// A message: its text, title and priority; ID, ApplicationID and Date are the server's.
/// Extras, last so that the other members keep their places, is left out of the JSON and
/// the printed form while it is empty, so a message without it reads as it always did.
struct Message {
  std::uint64_t ID = 0;
  std::uint64_t ApplicationID = 0;
  std::string Message;
  std::string Title;
  std::int64_t Priority = 0;
  DateTime Date;
  JSONObject Extras;
};

template <>
struct RecordFields<Message> {
  static constexpr std::string_view kName = "Message";
  static constexpr std::tuple kFields{
      Field{"ID", "id", &Message::ID},
      Field{"ApplicationID", "appid", &Message::ApplicationID},
      Field{"Message", "message", &Message::Message},
      Field{"Title", "title", &Message::Title},
      Field{"Priority", "priority", &Message::Priority},
      Field{"Date", "date", &Message::Date},
      Field{"Extras", "extras", &Message::Extras, true},
  };
};

}  // namespace clarid::model
