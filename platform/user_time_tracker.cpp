#include "platform/user_time_tracker.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "engine/base/clock.h"
#include "engine/platform/settings_store.h"
#include "platform/mellix/mellix.h"
#include "platform/stats.h"

namespace {

engine::SettingsStore* store() { return engine::SettingsStore::getInstance(); }

std::unique_ptr<UserTimeTrackerImpl>& instance() {
  static std::unique_ptr<UserTimeTrackerImpl> impl;
  return impl;
}

// A count that grows by one per local calendar day (days from the civil date, months from March).
int64_t localDayNumber(int64_t time) {
  const time_t t = static_cast<time_t>(time);
  tm local{};
  localtime_r(&t, &local);
  int64_t y = local.tm_year + 1900;
  const int64_t m = local.tm_mon + 1;
  const int64_t d = local.tm_mday;
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

}  // namespace

void UserTimeTrackerImpl::onAppLaunch() {
  const int64_t now = engine::clock::wallSeconds();
  startTime = now;
  auto* s = store();
  int64_t first = s->getInt("firstLT", 0);
  if (first == 0) {
    first = now;
    s->setInt("firstLT", static_cast<int32_t>(now));
    s->setString("installVersion", mellix::getVersion());
    s->setInt("continueLoginDays", 1);
    s->setInt("maxContinueLoginDays", 1);
    Stats::setUserProperty("continuous_login_days", 1);
    Stats::setUserProperty("max_continuous_login_days", 1);
    s->setInt("lastShowAttRewardTime", static_cast<int32_t>(now));
  }

  const int days = static_cast<int>(static_cast<float>(now - first) / 86400.f);
  if (days >= 1 && days <= 7) {
    char name[32];
    std::snprintf(name, sizeof name, "Day_%d_retention", days);
    if (!s->getBool(name, false)) {
      Stats::onEvent(name);
      s->setBool(name, true);
    }
  }

  const int64_t last = s->getInt("lastLT", 0);
  const int64_t lastDay = localDayNumber(last);
  const int64_t today = localDayNumber(now);
  if (lastDay != today) {
    const int count = s->getInt("dayCount", 0) + 1;
    s->setInt("dayCount", count);
    Stats::setUserProperty("it_login_days", count);
    if (today == lastDay + 1) {
      const int c = s->getInt("continueLoginDays", 1);
      s->setInt("continueLoginDays", c + 1);
      Stats::setUserProperty("continuous_login_days", c + 1);
      if (c >= s->getInt("maxContinueLoginDays", 1)) {
        s->setInt("maxContinueLoginDays", c + 1);
        Stats::setUserProperty("max_continuous_login_days", c + 1);
      }
    } else {
      s->setInt("continueLoginDays", 1);
    }
  }

  s->setInt("lastLT", static_cast<int32_t>(startTime));
  Stats::setUserProperty("last_open_time", static_cast<int32_t>(startTime));
}

void UserTimeTrackerImpl::onAppEnterBackground() {
  if (startTime == 0) return;
  if (engine::clock::wallSeconds() - startTime >= 1) startTime = 0;
}

void UserTimeTrackerImpl::onAppEnterForeground() { startTime = engine::clock::wallSeconds(); }

void UserTimeTracker::onAppLaunch() {
  if (!instance()) instance() = std::make_unique<UserTimeTrackerImpl>();
  instance()->onAppLaunch();
}

void UserTimeTracker::onAppEnterBackground() {
  if (instance()) instance()->onAppEnterBackground();
}

void UserTimeTracker::onAppEnterForeground() {
  if (instance()) instance()->onAppEnterForeground();
}
