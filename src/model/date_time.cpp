#include <clarid/model/date_time.hpp>

#include <time.h>

#include <ctime>
#include <string>

namespace clarid::model {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
constexpr std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

struct Date {
  std::int64_t year;
  int month, day;
};

constexpr Date CivilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  return {yearOfEra + era * 400 + (month <= 2), month, day};
}

static_assert(DaysFromCivil(1970, 1, 1) == 0);
static_assert(DaysFromCivil(1, 1, 1) * kSecondsPerDay == -62135596800);

constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

bool IsLeapYear(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(std::int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The local zone's abbreviation when its offset at that instant is the given one.
std::string LocalZoneNameFor(std::int64_t unixSeconds, int offsetSeconds) {
  const std::time_t when = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) return "";
  if (local.tm_gmtoff != offsetSeconds || local.tm_zone == nullptr) return "";
  return local.tm_zone;
}

// Decimal digits, zero-padded to width; a sign only for negative values.
void AppendDigits(std::string& out, std::int64_t value, int width) {
  if (value < 0) {
    out += '-';
    value = -value;
  }
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (int i = count; i < width; ++i) out += '0';
  while (count > 0) out += digits[--count];
}

// "2018-01-02", the separator, then "03:04:05".
void AppendDateAndTime(std::string& out, const DateTime::Civil& civil, char separator) {
  AppendDigits(out, civil.year, 4);
  out += '-';
  AppendDigits(out, civil.month, 2);
  out += '-';
  AppendDigits(out, civil.day, 2);
  out += separator;
  AppendDigits(out, civil.hour, 2);
  out += ':';
  AppendDigits(out, civil.minute, 2);
  out += ':';
  AppendDigits(out, civil.second, 2);
}

// "+0100" or "-05:30".
void AppendOffset(std::string& out, int offsetSeconds, bool withColon) {
  const int minutes = (offsetSeconds < 0 ? -offsetSeconds : offsetSeconds) / 60;
  out += offsetSeconds < 0 ? '-' : '+';
  AppendDigits(out, minutes / 60, 2);
  if (withColon) out += ':';
  AppendDigits(out, minutes % 60, 2);
}

// ".123" for 123 ms; nothing for a whole second.
void AppendTrimmedFraction(std::string& out, int nanosecond) {
  if (nanosecond == 0) return;
  out += '.';
  int digits = 9;
  while (nanosecond % 10 == 0) {
    nanosecond /= 10;
    --digits;
  }
  AppendDigits(out, nanosecond, digits);
}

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

ErrorValue ParseError(std::string_view text, std::string_view what) {
  std::string message = "parsing time \"";
  message.append(text);
  message += "\" as RFC 3339: ";
  message.append(what);
  return MakeError(std::move(message));
}

}  // namespace

DateTime DateTime::FromCivil(std::int64_t year, int month, int day, int hour, int minute,
                             int second, int nanosecond, int offsetSeconds) {
  DateTime result;
  const std::int64_t extraSeconds = FloorDiv(nanosecond, 1000000000);
  result.nanosecond_ = static_cast<int>(nanosecond - extraSeconds * 1000000000);
  result.unixSeconds_ = DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600LL +
                        minute * 60LL + second + extraSeconds - offsetSeconds;
  result.offsetSeconds_ = offsetSeconds;
  result.zoneName_ =
      offsetSeconds == 0 ? "UTC" : LocalZoneNameFor(result.unixSeconds_, offsetSeconds);
  return result;
}

DateTime DateTime::FromUnix(std::int64_t seconds, int nanosecond) {
  DateTime result;
  const std::int64_t extraSeconds = FloorDiv(nanosecond, 1000000000);
  result.unixSeconds_ = seconds + extraSeconds;
  result.nanosecond_ = static_cast<int>(nanosecond - extraSeconds * 1000000000);
  return result;
}

Result<DateTime> DateTime::ParseRFC3339(std::string_view text) {
  RFC3339Reader in(text);
  int year, month, day, hour, minute, second, nanosecond = 0;
  if (!in.Digits(4, year) || !in.Literal('-') || !in.Digits(2, month) || !in.Literal('-') ||
      !in.Digits(2, day) || !in.Literal('T') || !in.Digits(2, hour) || !in.Literal(':') ||
      !in.Digits(2, minute) || !in.Literal(':') || !in.Digits(2, second)) {
    return Fail(
        ParseError(text, "want YYYY-MM-DDThh:mm:ss, an optional fraction, then Z or ±hh:mm"));
  }
  if (in.Literal('.') && !in.Fraction(nanosecond)) {
    return Fail(ParseError(text, "no digits after the decimal point"));
  }
  int offsetSeconds = 0;
  bool utc = false;
  if (in.Literal('Z')) {
    utc = true;
  } else if (const char sign = in.Peek(); sign == '+' || sign == '-') {
    int offsetHours, offsetMinutes;
    in.Literal(sign);
    if (!in.Digits(2, offsetHours) || !in.Literal(':') || !in.Digits(2, offsetMinutes)) {
      return Fail(ParseError(text, "bad offset, want Z or +hh:mm"));
    }
    if (offsetHours > 23 || offsetMinutes > 59) {
      return Fail(ParseError(text, "offset out of range"));
    }
    offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (sign == '-' ? -1 : 1);
  } else {
    return Fail(ParseError(text, "missing offset, want Z or +hh:mm"));
  }
  if (!in.AtEnd()) return Fail(ParseError(text, "extra text after the offset"));
  if (month < 1 || month > 12) return Fail(ParseError(text, "month out of range"));
  if (day < 1 || day > DaysInMonth(year, month)) return Fail(ParseError(text, "day out of range"));
  if (hour > 23) return Fail(ParseError(text, "hour out of range"));
  if (minute > 59) return Fail(ParseError(text, "minute out of range"));
  if (second > 59) return Fail(ParseError(text, "second out of range"));

  DateTime result;
  result.unixSeconds_ = DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600LL +
                        minute * 60LL + second - offsetSeconds;
  result.nanosecond_ = nanosecond;
  result.offsetSeconds_ = offsetSeconds;
  // "+00:00" names no zone by itself: only "Z" means UTC.
  result.zoneName_ = utc ? "UTC" : LocalZoneNameFor(result.unixSeconds_, offsetSeconds);
  return result;
}

DateTime::Civil DateTime::ToCivil() const {
  const std::int64_t local = unixSeconds_ + offsetSeconds_;
  const std::int64_t days = FloorDiv(local, kSecondsPerDay);
  const int secondOfDay = static_cast<int>(local - days * kSecondsPerDay);
  const Date date = CivilFromDays(days);
  return {date.year,       date.month, date.day, secondOfDay / 3600, secondOfDay / 60 % 60,
          secondOfDay % 60};
}

bool DateTime::IsZero() const { return unixSeconds_ == kZeroUnixSeconds && nanosecond_ == 0; }

Result<std::string> DateTime::FormatRFC3339() const {
  std::string out;
  out.reserve(35);
  if (auto appended = AppendRFC3339(out); !appended) return Fail(appended.error());
  return out;
}

Status DateTime::AppendRFC3339(std::string& out) const {
  const Civil civil = ToCivil();
  if (civil.year < 0 || civil.year > 9999) {
    return Fail("cannot encode date-time: year " + std::to_string(civil.year) +
                " outside of range [0,9999]");
  }
  if ((offsetSeconds_ < 0 ? -offsetSeconds_ : offsetSeconds_) / 3600 > 23) {
    return Fail("cannot encode date-time: offset hour outside of range [0,23]");
  }
  AppendDateAndTime(out, civil, 'T');
  AppendTrimmedFraction(out, nanosecond_);
  if (offsetSeconds_ == 0) {
    out += 'Z';
  } else {
    AppendOffset(out, offsetSeconds_, true);
  }
  return {};
}

std::string DateTime::String() const {
  std::string out;
  out.reserve(48);
  AppendDateAndTime(out, ToCivil(), ' ');
  AppendTrimmedFraction(out, nanosecond_);
  out += ' ';
  AppendOffset(out, offsetSeconds_, false);
  out += ' ';
  if (zoneName_.empty()) {
    AppendOffset(out, offsetSeconds_, false);
  } else {
    out += zoneName_;
  }
  return out;
}

}  // namespace clarid::model
