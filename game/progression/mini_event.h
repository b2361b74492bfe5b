#pragma once
// The mini event: the game's one kind of timed event, a collection event. While it runs, boards
// carry event tiles; every event tile matched counts towards the current stage's target, and a
// filled stage pays its reward and opens the next, until the last stage is done.
//
// MiniEvent is one event made from a ready package: its stages and the worlds it is offered in,
// read from the package's "config.json" and checked there (a configuration that fails the check
// is refused, so no event is made from it). MiniEventManager is the game's event store: it admits
// the active event only inside its world ranges and before its end, keeps the stage progress in
// the settings store and pays a stage when it fills. GL thread only.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/services/events/game_events.h"
#include "game/progression/virtual_item.h"

namespace engine {
class Node;
}

// One stage: the event tiles to collect and what the stage pays.
struct StageReward {
  int stage = 0;
  int targetCount = 0;
  int rewardType = 0;  // 2 gift, 3 and 4 box, 5 red box; any other is a plain reward
  std::vector<RewardItem> reward;
};

// An inclusive range of world indexes (0 is the first world) in which the event is offered.
struct StageRange {
  int begin = 0;
  int end = 0;
};

// Each key is read only when present: "stage", "target_count", "begin" and "end" from any number
// or boolean, "reward_type" from numbers only, "reward" as a list of items (emptied first). A
// value that is not an object gives a record of zeros. Never throws.
void from_json(const nlohmann::json& j, StageReward& stage);
void from_json(const nlohmann::json& j, StageRange& range);

class MiniEventManager;

class MiniEvent : public zorva::BaseGameEvent {
 public:
  enum SoundEffectType : int { kSoundBoard = 0, kSoundSpecialMatch = 1, kSoundDoneShow = 2, kSoundDoneCollect = 3 };
  // Reward types outside 0..kMaxRewardType are refused at load.
  static constexpr int kMaxRewardType = 5;

  explicit MiniEvent(zorva::EventAsset* asset);

  zorva::BaseEventStore* getStore() const override;

  // Reads "reward_configs" and "world_ranges", each replacing its list; a configuration that is
  // not an object, a missing key or a value that is not a list leaves that list as it was.
  void loadData();
  // Why the configuration cannot run as an event, or empty when it can: at least one stage,
  // stage numbers positive and unique, targets positive, reward types in range, every reward
  // item of a known kind with a positive count, world ranges with 0 <= begin <= end.
  std::string validate() const;
  // loadData and validate over lists of their own (the configuration reader as such).
  static void readLists(const nlohmann::json& config, std::vector<StageReward>& stages, std::vector<StageRange>& ranges);
  static std::string checkLists(const std::vector<StageReward>& stages, const std::vector<StageRange>& ranges);

  using zorva::BaseGameEvent::setState;
  void setState(int state) { BaseGameEvent::setState(static_cast<State>(state)); }
  bool isOngoing() const { return getState() == kOngoing; }
  bool isEnded() const { return getState() == kEnded; }
  bool isEventTimeUp() const;
  // Ends and removes the event once its end time has passed; true when it had.
  bool removeEventIfExpired();
  // Stage 1 with nothing collected, the finish not shown, one more start counted, state 1.
  void start();
  bool shouldShowEventWelcome() const;
  // Every stage done and the finish dialog not shown before.
  bool shouldShowEventFinish() const;

  // The event's sound file of a slot (full path inside the package).
  std::string getSoundEffect(int slot) const;

  // A sixth of the tiles when their number is a multiple of 4, else a twelfth.
  static int calculateEventTileCount(int tiles);
  // 0 when no stage has that number.
  int getTargetCount(int stage) const;
  bool isStageWillLevelUp(int more) const;
  // The largest stage number; 0 without stages.
  int getLastStage() const;
  bool isIllegalStage(int stage) const;
  bool isIllegalCount(int count) const;
  // The current stage's record; null when none.
  const StageReward* getStageReward() const;
  bool isWorldIndexLegal() const;
  // The current stage's reward icon (a sprite frame name); empty when it has none.
  std::string getRewardRes() const;

  // Makes the package usable: its folder joins the file search paths (after the app's own), its
  // sheet "res/event.plist" joins the sprite frames, and its "i18n/" tables join the texts.
  void loadRes();
  // Frees what loadRes and the event's displays put in the engine's caches: the sheet, the
  // clock's textures, the node pools, the four sounds and the resolved paths. The folder stays
  // a search path and its texts stay loaded.
  void unloadRes();

  // The stage progress display ("layout/minievent_progress.xml": the reward icon, the bar to the
  // collected share, "count/target" and the reward's count); null when the stage has no icon.
  engine::Node* getProgressNode();
  // The count-down to the end ("layout/minievent_timer.xml" with the looping clock beside it).
  engine::Node* getTimerNode();
  // The event picture with the progress display above its centre and the count-down below;
  // null when there is no progress display.
  engine::Node* getThemeNode();
  // The reward count under the icon: "50" for coins, "x2" for another item, "x1" for several.
  static std::string rewardCountText(const StageReward* stage);

  const std::vector<StageReward>& stages() const { return stages_; }
  const std::vector<StageRange>& ranges() const { return ranges_; }

 private:
  std::vector<StageReward> stages_;
  std::vector<StageRange> ranges_;
};

class MiniEventManager : public zorva::BaseEventStore {
 public:
  static MiniEventManager* shared();

  // Where the player's current world index comes from (installed at start-up by the app; 0
  // without one).
  static void setWorldIndexSource(std::function<int()> source);
  static int currentWorldIndex();

  // The store's active event while the current world lies in its ranges and its time is not
  // up; null otherwise.
  MiniEvent* getActiveEvent() override;
  // A new event for the package; null, with one log line per package, when its configuration
  // is refused.
  MiniEvent* makeEvent(zorva::EventAsset* asset) override;

  // Ends and deletes the held event when its end time has passed (whatever the world).
  void checkActiveEventTimeUp();
  // Forgets every event's state (the player's data is deleted): the states file becomes empty
  // and the active event is dropped.
  void clearData();

  int getCurStage();
  int getCurCollectCount();
  int getCurTargetCount();
  void collectMiniEventTiles(int n);
  void setStage(int stage);
  bool isFinishCurStage();
  bool isFinishAllStage();
  bool isNeedShowAd() const { return currentWorldIndex() == 0; }
  int getRepeatTimes() const;
  // Closes a filled stage that is not the last, carrying the surplus into the next.
  void finishCurStage();

  // Adds count collected tiles and shows them in the bar below holder ("event_progress",
  // "label_event_progress", "reward_bg"); a stage that fills is paid at once (the items are
  // credited and the stage closed before its collect dialog opens) and, after the claim, the
  // surplus is shown against the next stage, paying that too when it fills. done runs once at
  // the end of the chain, and at once without an active event; a chain whose dialog cannot be
  // shown still runs done.
  void updateProgress(engine::Node* holder, int count, const std::function<void()>& done);

  // The collected event tiles the chapter map animates into the event's progress when it next
  // opens; 0 clears them. Stored, so a kill before the map opens keeps them.
  void needGetInJigsaw(int count);
  int getInJigsawCount() const;

  // The finish dialog lives above this library: the game installs its opener at launch. It opens
  // the dialog on the running scene after the delay and answers it, or null when it cannot.
  using FinishDialogOpener = std::function<engine::Node*(float delay)>;
  static void setFinishDialogOpener(FinishDialogOpener opener);
  // The event's finish as its callers show it once every stage is done: marked as shown, the
  // dialog opened and the event ended (state 2), the event ended even when no dialog could be
  // shown. Answers the dialog, or null (with a log line) when none opened.
  engine::Node* showEventFinish(float delay);

 private:
  MiniEventManager() = default;
  // Pays the current (filled) stage and closes it; then, after the claim, goes on with the
  // surplus.
  void payStage(engine::Node* holder, const std::function<void()>& done);
  void showCount(engine::Node* holder, int shown, int target, bool animate);
  // The reward icon below holder, once its stage is paid: a pulse out, then the now current
  // stage's icon and count pop in.
  void refreshReward(engine::Node* holder);

  std::set<int> refused_;
};
