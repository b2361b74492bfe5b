#pragma once
// Durations and calendar dates. Times are seconds since the epoch; "now" comes from the engine's
// clock and local time from the platform's time zone.
#include <cstdint>
#include <string>

namespace zorva {

// "mm:ss" below an hour, "hh:mm:ss" below a day, otherwise the localised "%1$02dd %2$02dh"
// filled with the days and the remaining hours.
std::string formatDuration(int seconds);
// Whole seconds until the next local midnight.
int getRemainTimeToday();
// Whether two times fall on the same local calendar date (year, month and day), which is how
// the daily rules count days: never as 24-hour spans.
bool isSameLocalDay(int64_t a, int64_t b);
// The local date as "mm/dd/yyyy".
std::string formatDate(int64_t time);
int64_t addDays(int64_t time, int days);
// Calendar months: the last day of a month stays the last day of the new month, any other day is
// kept or cut to the new month's length; the time of day stays. Negative counts go back.
int64_t addMonths(int64_t time, int months);
// The local date with the year moved (29 February then falls on 1 March).
int64_t addYears(int64_t time, int years);
// Month 1 to 12; 31 for values outside.
int daysInMonth(int year, int month);
// 0 Sunday to 6 Saturday, of a local date.
int getWeekDay(int year, int month, int day);
// The localised English month name and its abbreviation for 1 to 12; empty otherwise.
std::string getMonthName(int month);
std::string getAbbrMonthName(int month);

}  // namespace zorva
