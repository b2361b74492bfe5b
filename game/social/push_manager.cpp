/*
 * Passes notifications to the platform bridge, moving those due in the early morning to a later
 * hour first.
 */
#include "game/social/push_manager.h"

#include <ctime>

#include "engine/base/clock.h"
#include "platform/mellix/mellix.h"

PushManager* PushManager::shared() {
  static PushManager* manager = new PushManager();
  return manager;
}

PushManager::PushManager() { mellix::cancelNotification(1); }

int PushManager::delayOutOfTheNight(long long now, float delaySeconds) {
  int delay = static_cast<int>(delaySeconds);
  const time_t fire = static_cast<time_t>(now + delay);
  std::tm local{};
  // At 22:00 a delay of 18000 falls on 03:00; five hours more make it 36000, which is 08:00. If
  // the local time cannot be found, the delay stays as it was.
  if (localtime_r(&fire, &local) && local.tm_hour < 8) delay += (8 - local.tm_hour) * 3600;
  return delay;
}

void PushManager::schedule(int id, float delaySeconds, const std::string& title, const std::string& text) {
  mellix::scheduleNotification(id, delayOutOfTheNight(engine::clock::wallSeconds(), delaySeconds), title, text, true);
}

void PushManager::cancel(int id) { mellix::cancelNotification(id); }
