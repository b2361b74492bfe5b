#include "framework/services/util/dates.h"

#include <ctime>

#include "engine/base/clock.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/util/strings.h"

namespace zorva {

namespace {

std::tm localDate(int64_t time) {
  std::time_t t = static_cast<std::time_t>(time);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// Back to seconds; the platform decides whether daylight saving applies to the new date.
int64_t fromLocal(std::tm tm) {
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

}  // namespace

bool isSameLocalDay(int64_t a, int64_t b) {
  const std::tm da = localDate(a);
  const std::tm db = localDate(b);
  return da.tm_year == db.tm_year && da.tm_yday == db.tm_yday;
}

namespace {

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kAbbrMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string formatDuration(int seconds) {
  if (seconds < 3600) return to_string("%02d:%02d", seconds / 60, seconds % 60);
  if (seconds < 86400) return to_string("%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
  return L_FORMAT("%1$02dd %2$02dh", {seconds / 86400, seconds % 86400 / 3600});
}

int getRemainTimeToday() {
  const int64_t now = engine::clock::wallSeconds();
  std::tm tm = localDate(now + 86400);
  tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
  return static_cast<int>(fromLocal(tm) - now);
}

std::string formatDate(int64_t time) {
  const std::tm tm = localDate(time);
  char buffer[32];
  const size_t n = std::strftime(buffer, sizeof buffer, "%m/%d/%Y", &tm);
  return std::string(buffer, n);
}

int64_t addDays(int64_t time, int days) { return time + static_cast<int64_t>(days) * 86400; }

int64_t addMonths(int64_t time, int months) {
  std::tm tm = localDate(time);
  const int year = tm.tm_year + 1900;
  const bool wasLastDay = tm.tm_mday == daysInMonth(year, tm.tm_mon + 1);
  // Months counted from year 0, so negative counts borrow years the same way.
  const int64_t total = static_cast<int64_t>(year) * 12 + tm.tm_mon + months;
  int64_t newYear = total / 12;
  int newMonth = static_cast<int>(total % 12);
  if (newMonth < 0) {
    newMonth += 12;
    --newYear;
  }
  const int length = daysInMonth(static_cast<int>(newYear), newMonth + 1);
  tm.tm_year = static_cast<int>(newYear - 1900);
  tm.tm_mon = newMonth;
  tm.tm_mday = wasLastDay || tm.tm_mday > length ? length : tm.tm_mday;
  return fromLocal(tm);
}

int64_t addYears(int64_t time, int years) {
  std::tm tm = localDate(time);
  tm.tm_year += years;
  return fromLocal(tm);
}

int daysInMonth(int year, int month) {
  switch (month) {
    case 4: case 6: case 9: case 11:
      return 30;
    case 2:
      return isLeap(year) ? 29 : 28;
    default:
      return 31;
  }
}

int getWeekDay(int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  std::mktime(&tm);
  return tm.tm_wday;
}

std::string getMonthName(int month) { return month >= 1 && month <= 12 ? L_STR(kMonthNames[month - 1]) : ""; }

std::string getAbbrMonthName(int month) { return month >= 1 && month <= 12 ? L_STR(kAbbrMonthNames[month - 1]) : ""; }

}  // namespace zorva
