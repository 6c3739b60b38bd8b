// The two printed forms of a received message.
#include "command/watch/format.hpp"

#include <gtest/gtest.h>

#include "unit/model/scoped_time_zone.hpp"

namespace clarid::command::watch {
namespace {

// Formats one fixed message and compares the text with literal strings. The sample's date is
// 09:15:02.5 UTC in December: the line form shifts it to the zone and drops the half second, the
// JSON form keeps both as they are. Tests that print local time hold a ScopedTimeZone, so the
// machine's own zone does not matter.
model::Message sample(std::string title, std::string text) {
  model::Message message;
  message.ID = 7;
  message.ApplicationID = 3;
  message.Title = std::move(title);
  message.Message = std::move(text);
  message.Priority = 5;
  message.Date = model::DateTime::FromCivil(2026, 12, 21, 9, 15, 2, 500000000);
  return message;
}

TEST(WatchFormat, LineInLocalTime) {
  const testsupport::ScopedTimeZone zone(testsupport::kCentralEurope);
  // The stamp takes 19 columns and two blanks follow, so continuation lines start under "[app 3]".
  const std::string indent(21, ' ');
  struct Case {
    std::string title, text, line;
  };
  // Final line breaks are dropped, CRLF counts as one break, and an empty line inside the text
  // keeps its indent. Control characters turn into '?', the two bytes C2 9B into a single one,
  // while tab and é stay.
  const std::vector<Case> cases{
      {"Backup", "done", "2026-12-21 10:15:02  [app 3] Backup: done\n"},
      {"", "done", "2026-12-21 10:15:02  [app 3] done\n"},
      {"Disk", "sda full\nsdb fine\n\n",
       "2026-12-21 10:15:02  [app 3] Disk: sda full\n" + indent + "sdb fine\n"},
      {"", "one\r\ntwo\r\n", "2026-12-21 10:15:02  [app 3] one\n" + indent + "two\n"},
      {"", "a\n\nb", "2026-12-21 10:15:02  [app 3] a\n" + indent + "\n" + indent + "b\n"},
      {"T\x1b]0;x\x07",
       "\x1b[2Jtab\there\x7f \xc2\x9b"
       "1m \xc3\xa9",
       "2026-12-21 10:15:02  [app 3] T?]0;x?: ?[2Jtab\there? ?1m \xc3\xa9\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageLine(sample(c.title, c.text)), c.line) << c.text;
  }
}

TEST(WatchFormat, LocalTimeFollowsTheZonesSummerTime) {
  const testsupport::ScopedTimeZone zone(testsupport::kCentralEurope);
  EXPECT_EQ(LocalTime(model::DateTime::FromCivil(2026, 7, 1, 23, 30, 0)), "2026-07-02 01:30:00");
  // The last argument is the offset in seconds: 23:30 at +1 h is 22:30 UTC, thus 00:30 at +2 h.
  EXPECT_EQ(LocalTime(model::DateTime::FromCivil(2026, 7, 1, 23, 30, 0, 0, 3600)),
            "2026-07-02 00:30:00");
}

TEST(WatchFormat, JSONLineIsTheRecordsFormOnOneLine) {
  auto line = MessageJSONLine(sample("Backup", "two\nlines \"quoted\""));
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(*line,
            R"({"id":7,"appid":3,"message":"two\nlines \"quoted\"","title":"Backup","priority":5,)"
            R"("date":"2026-12-21T09:15:02.5Z"})"
            "\n");
  model::Message far = sample("", "x");
  far.Date = model::DateTime::FromCivil(12000, 1, 1, 0, 0, 0);
  EXPECT_FALSE(MessageJSONLine(far).has_value());
}

// The server's own text wins over the record's form: members that no field holds stay.
TEST(WatchFormat, RecordLineIsTheObjectAsTheServerSentIt) {
  // Braces inside a string and nested objects must not change where the record ends.
  const std::string as_sent = R"({"id":7,"message":"two","extras":{"k":[1,{"v":"}"}]}})";
  EXPECT_EQ(RecordLine({sample("", "two"), as_sent}).value(), as_sent + "\n");
  EXPECT_EQ(RecordLine({sample("", "x"), ""}).value(), MessageJSONLine(sample("", "x")).value());
}

}  // namespace
}  // namespace clarid::command::watch
