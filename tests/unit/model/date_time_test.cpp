/*
 * Pins down how DateTime turns RFC 3339 text into an instant with an offset and back, and how it
 * prints itself with a zone name. Table-driven suites cover accepted texts, rejected texts and
 * formatting; single tests cover the zero value, zone naming and civil fields. Zone names can
 * depend on the local time zone of the process, so tests whose expected names rely on it hold a
 * ScopedTimeZone while they parse and print.
 */
#include <clarid/model/date_time.hpp>

#include <gtest/gtest.h>

#include "scoped_time_zone.hpp"

namespace clarid::model {
namespace {

using testsupport::ScopedTimeZone;

// unix counts seconds from 1970 in UTC, offset is seconds east of UTC, and nanosecond is the part
// within the second, counted forward even before 1970. printed is the expected String(), whose
// last word is the zone name.
struct ParseCase {
  const char* text;
  std::int64_t unix;
  int nanosecond;
  int offset;
  const char* printed;
};

class DateTimeParseTest : public ::testing::TestWithParam<ParseCase> {
 protected:
  // Googletest builds a new fixture for each case, so the zone is set before the body parses and
  // held until the case ends.
  ScopedTimeZone utc_{"UTC0"};
};

TEST_P(DateTimeParseTest, ReadsInstantOffsetAndZone) {
  const ParseCase& c = GetParam();
  auto parsed = DateTime::ParseRFC3339(c.text);
  ASSERT_TRUE(parsed) << parsed.error().Error();
  EXPECT_EQ(parsed->Unix(), c.unix);
  EXPECT_EQ(parsed->Nanosecond(), c.nanosecond);
  EXPECT_EQ(parsed->OffsetSeconds(), c.offset);
  EXPECT_EQ(parsed->String(), c.printed);
}

// The instant is the written clock time minus the offset: 03:04:05Z is 1514862245, so
// 03:04:05+01:00 is 3600 less, 1514858645, and 03:04:05-05:30 is 19800 more, 1514882045. Half a
// second before 1970 is second -1 plus 500000000 nanoseconds, not second 0 with a negative part.
INSTANTIATE_TEST_SUITE_P(
    Valid, DateTimeParseTest,
    ::testing::Values(
        ParseCase{"2018-01-02T03:04:05.123+01:00", 1514858645, 123000000, 3600,
                  "2018-01-02 03:04:05.123 +0100 +0100"},
        ParseCase{"2018-01-02T03:04:05Z", 1514862245, 0, 0, "2018-01-02 03:04:05 +0000 UTC"},
        ParseCase{"2018-01-02T03:04:05.000000001-05:30", 1514882045, 1, -19800,
                  "2018-01-02 03:04:05.000000001 -0530 -0530"},
        // Digits beyond nanoseconds are dropped, not rounded.
        ParseCase{"2018-01-02T03:04:05.1234567899Z", 1514862245, 123456789, 0,
                  "2018-01-02 03:04:05.123456789 +0000 UTC"},
        ParseCase{"1970-01-01T00:00:00Z", 0, 0, 0, "1970-01-01 00:00:00 +0000 UTC"},
        ParseCase{"1969-12-31T23:59:59.5Z", -1, 500000000, 0, "1969-12-31 23:59:59.5 +0000 UTC"},
        ParseCase{"2016-02-29T12:00:00Z", 1456747200, 0, 0, "2016-02-29 12:00:00 +0000 UTC"},
        ParseCase{"0000-01-01T00:00:00Z", -62167219200, 0, 0, "0000-01-01 00:00:00 +0000 UTC"},
        ParseCase{"9999-12-31T23:59:59.999999999+23:59", 253402214459, 999999999, 86340,
                  "9999-12-31 23:59:59.999999999 +2359 +2359"},
        // A numeric zero offset is the local zone's here, whose name is UTC.
        ParseCase{"2018-01-02T03:04:05+00:00", 1514862245, 0, 0, "2018-01-02 03:04:05 +0000 UTC"}));

class DateTimeRejectTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DateTimeRejectTest, FailsWithParseError) {
  auto parsed = DateTime::ParseRFC3339(GetParam());
  ASSERT_FALSE(parsed);
  // Searching backwards from position 0 can match only at the start, so this is a prefix check:
  // the message must open with the quoted input, while the rest of the wording stays free.
  EXPECT_EQ(parsed.error().Error().rfind("parsing time \"" + std::string(GetParam()) + "\"", 0), 0u)
      << parsed.error().Error();
}

// These are mostly near misses: month, day, hour, minute and second just out of range, 29 February
// in a common year, a missing or malformed offset, an empty fraction, lower-case t and z, short
// fields and trailing text. Second 60 is rejected too, so leap seconds are not accepted.
INSTANTIATE_TEST_SUITE_P(
    Invalid, DateTimeRejectTest,
    ::testing::Values("", "yesterday", "2018-01-02", "2018-01-02 03:04:05Z", "2018-13-01T00:00:00Z",
                      "2018-00-01T00:00:00Z", "2018-02-29T00:00:00Z", "2018-04-31T00:00:00Z",
                      "2018-01-02T24:00:00Z", "2018-01-02T03:60:00Z", "2018-01-02T03:04:60Z",
                      "2018-01-02T03:04:05", "2018-01-02T03:04:05.Z", "2018-01-02T03:04:05+0100",
                      "2018-01-02T03:04:05+24:00", "2018-01-02T03:04:05+01:60",
                      "2018-01-02T03:04:05z", "2018-01-02T03:04:05Zjunk", "18-01-02T03:04:05Z",
                      "+2018-01-02T03:04:05Z", "2018-1-02T03:04:05Z", "2018-01-02t03:04:05Z"));

struct FormatCase {
  DateTime value;
  const char* rfc3339;
};

class DateTimeFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DateTimeFormatTest, WritesTrimmedFractionAndOffset) {
  auto text = GetParam().value.FormatRFC3339();
  ASSERT_TRUE(text) << text.error().Error();
  EXPECT_EQ(*text, GetParam().rfc3339);
}

// 500 nanoseconds is .000000500, written .0000005 once trailing zeros go; a fraction of zero drops
// the point as well.
INSTANTIATE_TEST_SUITE_P(
    InRange, DateTimeFormatTest,
    ::testing::Values(FormatCase{DateTime(), "0001-01-01T00:00:00Z"},
                      FormatCase{DateTime::FromCivil(2018, 1, 2, 3, 4, 5, 123000000, 3600),
                                 "2018-01-02T03:04:05.123+01:00"},
                      FormatCase{DateTime::FromCivil(2018, 1, 2, 3, 4, 5, 0, -19800),
                                 "2018-01-02T03:04:05-05:30"},
                      FormatCase{DateTime::FromUnix(0, 500), "1970-01-01T00:00:00.0000005Z"},
                      FormatCase{DateTime::FromCivil(9999, 12, 31, 23, 59, 59, 999999999),
                                 "9999-12-31T23:59:59.999999999Z"},
                      FormatCase{DateTime::FromCivil(0, 1, 1, 0, 0, 0), "0000-01-01T00:00:00Z"}));

TEST(DateTimeFormat, FailsForYearsOutsideZeroTo9999) {
  for (const DateTime& value :
       {DateTime::FromCivil(10000, 1, 1, 0, 0, 0), DateTime::FromCivil(-1, 12, 31, 23, 0, 0),
        // 9999-12-31 23:00 UTC is already year 10000 at two hours east.
        DateTime::FromCivil(10000, 1, 1, 1, 0, 0, 0, 7200)}) {
    auto text = value.FormatRFC3339();
    ASSERT_FALSE(text) << *text;
    EXPECT_NE(text.error().Error().find("outside of range [0,9999]"), std::string::npos);
  }
}

TEST(DateTimeFormat, ParsedTextComesBackUnchanged) {
  for (const char* text : {"2018-01-02T03:04:05.123+01:00", "2018-01-02T03:04:05Z",
                           "2018-07-02T03:04:05.000000001-05:30"}) {
    auto parsed = DateTime::ParseRFC3339(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->FormatRFC3339().value(), text);
  }
}

TEST(DateTimeZero, IsMidnightOfYearOneInUTC) {
  const DateTime zero;
  EXPECT_TRUE(zero.IsZero());
  EXPECT_EQ(zero.String(), "0001-01-01 00:00:00 +0000 UTC");
  EXPECT_EQ(zero.ZoneName(), "UTC");
  EXPECT_FALSE(DateTime::FromUnix(0).IsZero());
  EXPECT_EQ(DateTime::ParseRFC3339("0001-01-01T00:00:00Z").value(), zero);
}

TEST(DateTimeZone, LocalAbbreviationWhenTheOffsetIsTheLocalOne) {
  ScopedTimeZone zone(testsupport::kCentralEurope);
  struct Case {
    const char* text;
    const char* printed;
  } cases[] = {
      {"2018-01-02T03:04:05+01:00", "2018-01-02 03:04:05 +0100 CET"},
      {"2018-07-02T03:04:05+02:00", "2018-07-02 03:04:05 +0200 CEST"},
      // Summer time is in force in July, so +01:00 is not the local offset then.
      {"2018-07-02T03:04:05+01:00", "2018-07-02 03:04:05 +0100 +0100"},
      {"2018-07-02T03:04:05+00:00", "2018-07-02 03:04:05 +0000 +0000"},
      {"2018-07-02T03:04:05Z", "2018-07-02 03:04:05 +0000 UTC"},
  };
  for (const Case& c : cases) {
    auto parsed = DateTime::ParseRFC3339(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(parsed->String(), c.printed);
  }
  // A value built from civil fields gets its zone name by the same rule as a parsed one.
  EXPECT_EQ(DateTime::FromCivil(2018, 1, 2, 3, 4, 5, 0, 3600).ZoneName(), "CET");
}

TEST(DateTimeCivil, GivesDateAndTimeAtTheOwnOffset) {
  const DateTime value = DateTime::ParseRFC3339("2018-01-01T00:30:00+01:00").value();
  const DateTime::Civil civil = value.ToCivil();
  EXPECT_EQ(civil.year, 2018);
  EXPECT_EQ(civil.month, 1);
  EXPECT_EQ(civil.day, 1);
  EXPECT_EQ(civil.hour, 0);
  EXPECT_EQ(civil.minute, 30);
  // 00:30 at +01:00 is 23:30 UTC on the day before. SameInstant compares only that moment, while
  // == also tells apart values at different offsets, so the two checks give opposite answers.
  EXPECT_TRUE(value.SameInstant(DateTime::ParseRFC3339("2017-12-31T23:30:00Z").value()));
  EXPECT_FALSE(value == DateTime::ParseRFC3339("2017-12-31T23:30:00Z").value());
}

}  // namespace
}  // namespace clarid::model
