// The two printed forms of a received message: one readable line (more when the text has
// several), or its JSON record on one line.
#pragma once

#include <string>
#include <string_view>

#include <clarid/core/error_value.hpp>
#include <clarid/model/message.hpp>

#include "command/watch/session.hpp"

namespace clarid::command::watch {

// "2026-12-21 10:15:02  [app 3] Backup: done" in local time, without the title's part
// when it has none; the text's later lines are indented under the "[app". Control
// characters of the server's text show as '?' so that a message cannot drive the
// terminal. Ends with a line feed.
std::string MessageLine(const model::Message& message);

// The record's JSON form and a line feed; fails for a date out of range.
Result<std::string> MessageJSONLine(const model::Message& message);

// The message's JSON object as the server sent it (every member kept, on one line) and a
// line feed; the record's own form where none was kept.
Result<std::string> RecordLine(const Received& received);

// The longest start of `text` of at most `most` bytes that ends at a character boundary
// (of UTF-8; a byte that starts no character is a character of its own).
std::string_view CutAtCharacter(std::string_view text, std::size_t most);

// "2026-12-21 10:15:02" in local time.
std::string LocalTime(const model::DateTime& date);

}  // namespace clarid::command::watch
