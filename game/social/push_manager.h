#pragma once
// Local notifications through the platform bridge. A notification that would fire before eight
// in the morning, local time, waits until that hour. Nothing in the game schedules one yet; the
// manager cancels the reminder with id 1 when it is first made. GL thread only.
#include <string>

class PushManager {
 public:
  static PushManager* shared();
  PushManager(const PushManager&) = delete;
  PushManager& operator=(const PushManager&) = delete;

  void schedule(int id, float delaySeconds, const std::string& title, const std::string& text);
  void cancel(int id);

  // The delay moved out of the night: when now + delay falls on a local hour before 8, the delay
  // grows by the whole hours up to 8 (the minutes stay: 03:45 fires at 08:45).
  static int delayOutOfTheNight(long long now, float delaySeconds);

 private:
  PushManager();
};
