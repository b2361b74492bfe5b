#pragma once
// When the player installed and opened the game. Each launch sends the day-1 to day-7 retention
// events once each, keeps the login-day counters in the settings store and reports them as
// analytics user properties. GL thread only.
#include <cstdint>

class UserTimeTrackerImpl {
 public:
  void onAppLaunch();
  void onAppEnterBackground();
  void onAppEnterForeground();

  // Start of the current foreground period in epoch seconds; 0 means none.
  int64_t startTime = 0;
};

class UserTimeTracker {
 public:
  UserTimeTracker() = delete;

  // Creates the process-wide implementation on the first call and runs its launch step.
  static void onAppLaunch();
  // Both do nothing before the first launch.
  static void onAppEnterBackground();
  static void onAppEnterForeground();
};
