/*
 * Converts between calendar dates, Unix seconds and text. An instant is kept as UTC seconds plus
 * nanoseconds; the offset and zone name beside it affect only how it is shown. Parsing and
 * FromCivil subtract the offset to reach UTC, and ToCivil adds it back before splitting the result
 * into fields, which both formatters then print. The day arithmetic is done here in integers; the
 * system's time zone data is asked only for a zone's abbreviation.
 */
#include <clarid/model/date_time.hpp>

#include <time.h>

#include <ctime>
#include <string>

namespace clarid::model {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
constexpr std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the end.
  year -= month <= 2;
  // Eras are blocks of 400 years. Taking off 399 first makes the division round down for negative
  // years: -1 gives era -1, not 0.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 31 for April (m
  // = 1).
  const std::int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For the latter,
  // era 4 and day 135080 give 584388 + 135080 - 719468 = 0.
  return era * 146097 + day_of_era - 719468;
}

struct Date {
  std::int64_t year;
  int month, day;
};

// The inverse of daysFromCivil, with the same eras and March-based years.
constexpr Date civilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t day_of_era = days - era * 146097;
  // Leap days are taken out before dividing by 365. The last term covers the era's final day:
  // 146096 - 100 + 4 - 1 = 145999 gives year 399, where 400 would be outside the era.
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Inverts the month formula: day 30 gives 152 / 153 = 0 (March), day 31 gives 157 / 153 = 1
  // (April).
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  // January and February go back to the calendar year they were moved out of.
  return {year_of_era + era * 400 + (month <= 2), month, day};
}

static_assert(daysFromCivil(1970, 1, 1) == 0);
static_assert(daysFromCivil(1, 1, 1) * kSecondsPerDay == -62135596800);

// Division rounding down, where "/" rounds toward zero: floorDiv(-1, 86400) is -1, which puts the
// second before 1970 on the previous day.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

bool isLeapYear(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The month must be 1 to 12, as it indexes the table.
int daysInMonth(std::int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// The local zone's abbreviation when its offset at that instant is the given one.
std::string localZoneNameFor(std::int64_t unix_seconds, int offset_seconds) {
  const std::time_t when = static_cast<std::time_t>(unix_seconds);
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) return "";
  // The offset must match, or the local zone's name would be attached to a time from another zone.
  // The result is empty when no name fits.
  if (local.tm_gmtoff != offset_seconds || local.tm_zone == nullptr) return "";
  return local.tm_zone;
}

// Decimal digits, zero-padded to width; a sign only for negative values.
void appendDigits(std::string& out, std::int64_t value, int width) {
  if (value < 0) {
    out += '-';
    value = -value;
  }
  char digits[24];
  int count = 0;
  // Digits come out lowest first and are appended in reverse; the do loop gives 0 its one digit.
  // The sign does not count toward the width: -5 at width 4 reads "-0005".
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (int i = count; i < width; ++i) out += '0';
  while (count > 0) out += digits[--count];
}

// "2018-01-02", the separator, then "03:04:05".
void appendDateAndTime(std::string& out, const DateTime::Civil& civil, char separator) {
  appendDigits(out, civil.year, 4);
  out += '-';
  appendDigits(out, civil.month, 2);
  out += '-';
  appendDigits(out, civil.day, 2);
  out += separator;
  appendDigits(out, civil.hour, 2);
  out += ':';
  appendDigits(out, civil.minute, 2);
  out += ':';
  appendDigits(out, civil.second, 2);
}

// "+0100" or "-05:30".
void appendOffset(std::string& out, int offset_seconds, bool with_colon) {
  // Works on the absolute value so that the sign is written once: -19800 gives 330 minutes,
  // "-05:30". Odd seconds of an offset are dropped.
  const int minutes = (offset_seconds < 0 ? -offset_seconds : offset_seconds) / 60;
  out += offset_seconds < 0 ? '-' : '+';
  appendDigits(out, minutes / 60, 2);
  if (with_colon) out += ':';
  appendDigits(out, minutes % 60, 2);
}

// ".123" for 123 ms; nothing for a whole second.
void appendTrimmedFraction(std::string& out, int nanosecond) {
  if (nanosecond == 0) return;
  out += '.';
  int digits = 9;
  // Each zero removed shortens the width, which keeps the leading zeros: 5000000 becomes 5 at
  // width 3, ".005". Zero itself would never leave this loop, hence the early return.
  while (nanosecond % 10 == 0) {
    nanosecond /= 10;
    --digits;
  }
  appendDigits(out, nanosecond, digits);
}

// A cursor over the text. Digits and Literal advance only on a match, so a caller may try one form
// and then another at the same place.
class RFC3339Reader {
 public:
  explicit RFC3339Reader(std::string_view text) : text_(text) {}

  bool Digits(int count, int& value) {
    if (pos_ + count > text_.size()) return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
      const char c = text_[pos_ + i];
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    pos_ += count;
    return true;
  }
  bool Literal(char c) {
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  bool AtEnd() const { return pos_ == text_.size(); }
  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  // Nanoseconds from one or more digits; digits beyond the ninth are dropped.
  bool Fraction(int& nanosecond) {
    // The first digit is worth 100000000 ns, so ".5" gives 500000000. After nine digits the scale
    // is 0 and further ones add nothing.
    int scale = 100000000;
    std::size_t count = 0;
    nanosecond = 0;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      nanosecond += (text_[pos_] - '0') * scale;
      scale /= 10;
      ++pos_;
      ++count;
    }
    return count > 0;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

ErrorValue parseError(std::string_view text, std::string_view what) {
  std::string message = "parsing time \"";
  message.append(text);
  message += "\" as RFC 3339: ";
  message.append(what);
  return MakeError(std::move(message));
}

}  // namespace

DateTime DateTime::FromCivil(std::int64_t year, int month, int day, int hour, int minute,
                             int second, int nanosecond, int offset_seconds) {
  DateTime result;
  // Carries whole seconds out of the nanoseconds and leaves 0 to 999999999: -1 becomes one second
  // less and 999999999.
  const std::int64_t extra_seconds = floorDiv(nanosecond, 1000000000);
  result.nanosecond_ = static_cast<int>(nanosecond - extra_seconds * 1000000000);
  // Days, hours, minutes and seconds beyond their range carry over: January 32 is February 1, and
  // hour 24 is the next day's midnight.
  result.unix_seconds_ = daysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600LL +
                         minute * 60LL + second + extra_seconds - offset_seconds;
  result.offset_seconds_ = offset_seconds;
  result.zone_name_ =
      offset_seconds == 0 ? "UTC" : localZoneNameFor(result.unix_seconds_, offset_seconds);
  return result;
}

// Offset and zone name keep the values of a default DateTime.
DateTime DateTime::FromUnix(std::int64_t seconds, int nanosecond) {
  DateTime result;
  const std::int64_t extra_seconds = floorDiv(nanosecond, 1000000000);
  result.unix_seconds_ = seconds + extra_seconds;
  result.nanosecond_ = static_cast<int>(nanosecond - extra_seconds * 1000000000);
  return result;
}

Result<DateTime> DateTime::ParseRFC3339(std::string_view text) {
  RFC3339Reader in(text);
  int year, month, day, hour, minute, second, nanosecond = 0;
  // The widths are fixed and the letters must be capitals; the chain stops at the first mismatch.
  if (!in.Digits(4, year) || !in.Literal('-') || !in.Digits(2, month) || !in.Literal('-') ||
      !in.Digits(2, day) || !in.Literal('T') || !in.Digits(2, hour) || !in.Literal(':') ||
      !in.Digits(2, minute) || !in.Literal(':') || !in.Digits(2, second)) {
    return Fail(
        parseError(text, "want YYYY-MM-DDThh:mm:ss, an optional fraction, then Z or ±hh:mm"));
  }
  // Without a point nothing is consumed and the nanoseconds stay 0.
  if (in.Literal('.') && !in.Fraction(nanosecond)) {
    return Fail(parseError(text, "no digits after the decimal point"));
  }
  int offset_seconds = 0;
  bool utc = false;
  if (in.Literal('Z')) {
    utc = true;
  } else if (const char sign = in.Peek(); sign == '+' || sign == '-') {
    int offset_hours, offset_minutes;
    in.Literal(sign);
    if (!in.Digits(2, offset_hours) || !in.Literal(':') || !in.Digits(2, offset_minutes)) {
      return Fail(parseError(text, "bad offset, want Z or +hh:mm"));
    }
    if (offset_hours > 23 || offset_minutes > 59) {
      return Fail(parseError(text, "offset out of range"));
    }
    // "-05:30" gives (18000 + 1800) * -1 = -19800.
    offset_seconds = (offset_hours * 3600 + offset_minutes * 60) * (sign == '-' ? -1 : 1);
  } else {
    return Fail(parseError(text, "missing offset, want Z or +hh:mm"));
  }
  if (!in.AtEnd()) return Fail(parseError(text, "extra text after the offset"));
  // The month is checked before the day because daysInMonth relies on it.
  if (month < 1 || month > 12) return Fail(parseError(text, "month out of range"));
  if (day < 1 || day > daysInMonth(year, month)) return Fail(parseError(text, "day out of range"));
  if (hour > 23) return Fail(parseError(text, "hour out of range"));
  if (minute > 59) return Fail(parseError(text, "minute out of range"));
  // A leap second, written as :60, is refused.
  if (second > 59) return Fail(parseError(text, "second out of range"));

  DateTime result;
  result.unix_seconds_ = daysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600LL +
                         minute * 60LL + second - offset_seconds;
  result.nanosecond_ = nanosecond;
  result.offset_seconds_ = offset_seconds;
  // "+00:00" names no zone by itself: only "Z" means UTC.
  result.zone_name_ = utc ? "UTC" : localZoneNameFor(result.unix_seconds_, offset_seconds);
  return result;
}

DateTime::Civil DateTime::ToCivil() const {
  const std::int64_t local = unix_seconds_ + offset_seconds_;
  // Rounding down keeps second_of_day within 0 to 86399: local -1 is day -1 and second 86399,
  // 23:59:59 on 1969-12-31.
  const std::int64_t days = floorDiv(local, kSecondsPerDay);
  const int second_of_day = static_cast<int>(local - days * kSecondsPerDay);
  const Date date = civilFromDays(days);
  return {date.year,         date.month, date.day, second_of_day / 3600, second_of_day / 60 % 60,
          second_of_day % 60};
}

// The offset plays no part, since only the instant is compared.
bool DateTime::IsZero() const { return unix_seconds_ == kZeroUnixSeconds && nanosecond_ == 0; }

Result<std::string> DateTime::FormatRFC3339() const {
  std::string out;
  // Room for the longest form: date and time 19, fraction 10, offset 6.
  out.reserve(35);
  if (auto appended = AppendRFC3339(out); !appended) return Fail(appended.error());
  return out;
}

Status DateTime::AppendRFC3339(std::string& out) const {
  const Civil civil = ToCivil();
  // The year tested is the local one, which is what gets printed. Both range checks come before
  // the first append, so a failure leaves `out` as it was.
  if (civil.year < 0 || civil.year > 9999) {
    return Fail("cannot encode date-time: year " + std::to_string(civil.year) +
                " outside of range [0,9999]");
  }
  if ((offset_seconds_ < 0 ? -offset_seconds_ : offset_seconds_) / 3600 > 23) {
    return Fail("cannot encode date-time: offset hour outside of range [0,23]");
  }
  appendDateAndTime(out, civil, 'T');
  appendTrimmedFraction(out, nanosecond_);
  // A zero offset is written "Z" even if it was parsed from "+00:00".
  if (offset_seconds_ == 0) {
    out += 'Z';
  } else {
    appendOffset(out, offset_seconds_, true);
  }
  return {};
}

std::string DateTime::String() const {
  std::string out;
  out.reserve(48);
  appendDateAndTime(out, ToCivil(), ' ');
  appendTrimmedFraction(out, nanosecond_);
  out += ' ';
  appendOffset(out, offset_seconds_, false);
  out += ' ';
  // Without a zone name the offset stands in for it: "2018-01-02 03:04:05 +0100 +0100".
  if (zone_name_.empty()) {
    appendOffset(out, offset_seconds_, false);
  } else {
    out += zone_name_;
  }
  return out;
}

}  // namespace clarid::model
