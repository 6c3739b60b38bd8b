/// @file
/// A date-time with nanoseconds that keeps the offset it was given in and, where
/// known, the name of its zone, so that it prints as it was received.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <clarid/core/error_value.hpp>
#include <clarid/export.hpp>

namespace clarid::model {

class CLARID_EXPORT DateTime {
 public:
  /// The zero value: midnight at the start of 1 January of year 1, UTC.
  DateTime() = default;

  /// The instant whose civil date and time at offset_seconds east of UTC are given.
  /// An offset of zero is named UTC; any other offset gets the local zone's
  /// abbreviation when the local zone has that offset at that instant.
  static DateTime FromCivil(std::int64_t year, int month, int day, int hour, int minute, int second,
                            int nanosecond = 0, int offset_seconds = 0);
  /// The instant given in seconds since 1970-01-01 UTC, shown in UTC.
  static DateTime FromUnix(std::int64_t seconds, int nanosecond = 0);

  /// RFC 3339: date, "T", time, an optional fraction, then "Z" or a numeric offset.
  static Result<DateTime> ParseRFC3339(std::string_view text);
  /// RFC 3339 with the fraction's trailing zeros dropped and "Z" for offset zero;
  /// fails when the year lies outside 0 to 9999.
  Result<std::string> FormatRFC3339() const;
  /// The same form appended to out; out is left as it was when it fails.
  Status AppendRFC3339(std::string& out) const;
  /// "2018-01-02 03:04:05.123 +0100 CET": the printed form of records.
  std::string String() const;

  bool IsZero() const;
  std::int64_t Unix() const { return unix_seconds_; }
  int Nanosecond() const { return nanosecond_; }
  int OffsetSeconds() const { return offset_seconds_; }
  /// "UTC", the local zone's abbreviation, or empty when only the offset is known.
  const std::string& ZoneName() const { return zone_name_; }

  struct Civil {
    std::int64_t year;
    int month, day, hour, minute, second;
  };
  /// The date and time of day at the date-time's own offset.
  Civil ToCivil() const;

  bool SameInstant(const DateTime& other) const {
    return unix_seconds_ == other.unix_seconds_ && nanosecond_ == other.nanosecond_;
  }
  friend bool operator==(const DateTime&, const DateTime&) = default;

 private:
  static constexpr std::int64_t kZeroUnixSeconds = -62135596800;

  std::int64_t unix_seconds_ = kZeroUnixSeconds;
  int nanosecond_ = 0;
  int offset_seconds_ = 0;
  std::string zone_name_ = "UTC";
};

}  // namespace clarid::model
