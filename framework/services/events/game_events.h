#pragma once
// The timed-event layer between the event packages and a game's concrete event. BaseGameEvent is
// one event made from a ready package: it reads the package's "config.json" and knows its start
// and end. BaseEventStore keeps every event's values (state "st", finish count "fc") in one small
// MessagePack file, "event_states", and holds the active event: the event of the first ready
// package. BaseEventAchv and the "event_achv" log are records the layer offers for achievements.
//
// GL thread only. Saves run on the task pool's file queue from a copy of the values taken when
// the save was asked for, and replace the file whole, so a kill leaves the old or the new values.
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/ref.h"

namespace zorva {

class EventAsset;
class BaseEventStore;

class BaseGameEvent : public engine::Ref {
 public:
  enum State : int { kNotStarted = 0, kOngoing = 1, kEnded = 2 };

  // Retains the package and reads its configuration (loadConfigs, through the virtual slot of
  // the class being built: a derived class that reads more calls it again from its own
  // constructor).
  explicit BaseGameEvent(EventAsset* asset);
  ~BaseGameEvent() override;

  virtual void loadConfigs();
  virtual BaseEventStore* getStore() const = 0;

  int getId() const;
  EventAsset* getAsset() const { return asset_; }
  const nlohmann::json& getConfig() const { return config_; }

  time_t getStartTime() const { return getTimeConfig("start"); }
  time_t getEndTime() const { return getTimeConfig("end"); }
  // The key's local time in the form "%Y-%m-%d %H:%M" (text after the minutes is ignored); 0 when
  // the key is missing, not a string or not in that form.
  time_t getTimeConfig(const std::string& key) const;
  float getTimeLeft() const;
  std::string getString(const std::string& key) const;

  State getState() const;
  void setState(State state);
  int getFinishCount() const;
  void setFinishCount(int count);

 protected:
  EventAsset* asset_ = nullptr;
  nlohmann::json config_;
};

class BaseEventAchv : public engine::Ref {
 public:
  static constexpr const char* EVENT_ID = "evt_id";
  static constexpr const char* EVENT_NAME = "evt_name";
  static constexpr const char* ACHV_TIME = "achv_time";

  explicit BaseEventAchv(nlohmann::json record = nlohmann::json::object()) : record_(std::move(record)) {}
  int getEventId() const;
  std::string getEventName() const;
  int64_t getAchvTime() const;
  nlohmann::json toJson() const { return record_; }

 private:
  nlohmann::json record_;
};

class BaseEventStore {
 public:
  BaseEventStore();
  virtual ~BaseEventStore();
  BaseEventStore(const BaseEventStore&) = delete;
  BaseEventStore& operator=(const BaseEventStore&) = delete;

  // The event of the first ready package, made once per package and kept; a package removed by
  // any path makes the next call pick the next ready package. May be null.
  virtual BaseGameEvent* getActiveEvent();
  // Makes the game's event for a package, handing one reference to the caller; null refuses it.
  virtual BaseGameEvent* makeEvent(EventAsset* asset) = 0;
  virtual BaseEventAchv* makeAchv(const nlohmann::json& record);

  void loadStates();
  // Ends the event (state 2 stored) and deletes its package.
  void removeEvent(BaseGameEvent* event);
  void setEventValue(const BaseGameEvent* event, const std::string& key, int value);
  int getEventIntValue(const BaseGameEvent* event, const std::string& key);
  int getFinishCount(const BaseGameEvent* event) { return getEventIntValue(event, "fc"); }
  void setFinishCount(const BaseGameEvent* event, int count) { setEventValue(event, "fc", count); }
  void saveStates();
  void saveAchv(BaseEventAchv* achv);
  void loadAchvs(std::function<void(const engine::RefVector<BaseEventAchv>&)> callback);

  // The value of one event in a states document as getEventIntValue reads it: 0 when the
  // document, the event's entry or the key is missing or of another kind.
  static int readEventInt(const nlohmann::json& states, int id, const std::string& key);

  static std::string statesPath();
  static std::string achvPath();

 protected:
  // Empties every stored value and writes the empty file (the player's data is deleted).
  void clearStates();

  BaseGameEvent* active_ = nullptr;
  nlohmann::json states_;
};

}  // namespace zorva
