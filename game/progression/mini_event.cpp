/*
 * Runs a timed event in which collected tiles fill numbered stages that pay rewards. makeEvent
 * builds a MiniEvent from its package, and the event's resources are loaded once its lists pass
 * the check; start then resets the progress kept in Settings. updateProgress adds tiles, moves the
 * bar and hands a filled stage to payStage, whose claim callback calls updateProgress again with 0
 * to work off the surplus. The two classes lean on each other: the event asks the shared manager
 * for the current stage and count, and the manager asks the active event for targets and rewards.
 */
#include "game/progression/mini_event.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

#include "app/settings.h"
#include "app/sounds.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "engine/render/progress_timer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "framework/services/events/event_assets.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/util/nodes.h"
#include "framework/services/util/json_read.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/pool/node_pool.h"
#include "framework/ui/widgets/spine_animation.h"
#include "game/progression/collect_coin_dialog.h"

using nlohmann::json;

namespace {

// The tiles waiting for the chapter map.
constexpr const char* kJigsawCollectKey = "miniEventJigsawCollect";
// Set once the last stage has paid; cleared when an event starts.
constexpr const char* kLastStagePaidKey = "miniEventLastStagePaid";

// Booleans are turned into 1 or 0 here; other values go to asInt together with the default.
int numberOrFlag(const json& value, int def) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  return zorva::asInt(value, def);
}

// An absent key leaves the field alone, and the field's present value serves as the default for
// the conversion.
void readNumberOrFlag(const json& j, const char* key, int& field) {
  if (const json* v = zorva::findMember(j, key)) field = numberOrFlag(*v, field);
}

// A kind without an entry here, such as kWand, gives a plain one-item stage no icon, and
// getProgressNode then returns null for that stage.
const std::map<VirtualItemType, const char*>& bonusIcons() {
  static const std::map<VirtualItemType, const char*> icons = {
      {kCoins, "mini_event/img_event_bonus_coins.png"},
      {kChange, "mini_event/img_event_bonus_change.png"},
      {kHints, "mini_event/img_event_bonus_hint.png"},
      {kRefresh, "mini_event/img_event_bonus_refresh.png"}};
  return icons;
}

// The order must match SoundEffectType, because getSoundEffect uses the slot as an index into this
// array.
constexpr const char* kSounds[] = {"sfx/mini_event_board.mp3", "sfx/special_match.mp3",
                                   "sfx/mini_event_done_show.mp3", "sfx/mini_event_done_collect.mp3"};

// The collect dialog's rows are indexed by item kind.
constexpr int kRewardSlots = 8;

// The opener sits in a function-local static, so it is constructed at the first call and can be
// installed without depending on the order in which globals are initialised.
MiniEventManager::FinishDialogOpener& finishDialogOpener() {
  static MiniEventManager::FinishDialogOpener opener;
  return opener;
}

std::function<int()>& worldIndexSource() {
  static std::function<int()> source;
  return source;
}

}  // namespace

void from_json(const json& j, StageReward& stage) {
  // A list entry that is not an object becomes stage 0, which checkLists refuses, so one malformed
  // stage turns down the whole configuration.
  if (!j.is_object()) {
    stage = StageReward{};
    return;
  }
  readNumberOrFlag(j, "stage", stage.stage);
  readNumberOrFlag(j, "target_count", stage.targetCount);
  if (const json* v = zorva::findMember(j, "reward_type"); v && v->is_number())
    stage.rewardType = zorva::asInt(*v, stage.rewardType);
  if (const json* v = zorva::findMember(j, "reward")) {
    // Emptied before the type test, so a "reward" that is not a list ends up with no items and is
    // refused by checkLists.
    stage.reward.clear();
    if (v->is_array())
      for (const json& e : *v) stage.reward.push_back(e.get<RewardItem>());
  }
}

void from_json(const json& j, StageRange& range) {
  if (!j.is_object()) {
    range = StageRange{};
    return;
  }
  readNumberOrFlag(j, "begin", range.begin);
  readNumberOrFlag(j, "end", range.end);
}

// ---- MiniEvent

MiniEvent::MiniEvent(zorva::EventAsset* asset) : BaseGameEvent(asset) { loadData(); }

zorva::BaseEventStore* MiniEvent::getStore() const { return MiniEventManager::shared(); }

void MiniEvent::loadData() { readLists(config_, stages_, ranges_); }

void MiniEvent::readLists(const json& config, std::vector<StageReward>& stages, std::vector<StageRange>& ranges) {
  if (!config.is_object()) return;
  if (const json* v = zorva::findMember(config, "reward_configs"); v && v->is_array()) {
    stages.clear();
    for (const json& e : *v) stages.push_back(e.get<StageReward>());
  }
  if (const json* v = zorva::findMember(config, "world_ranges"); v && v->is_array()) {
    ranges.clear();
    for (const json& e : *v) ranges.push_back(e.get<StageRange>());
  }
}

std::string MiniEvent::validate() const {
  if (!config_.is_object()) return "no configuration";
  return checkLists(stages_, ranges_);
}

// Stops at the first problem and returns its text, which makeEvent puts in the log. The rest of
// the code relies on what is checked here: unique stage numbers make the lookups by number
// unambiguous, and positive targets keep a stage from counting as filled with nothing collected.
std::string MiniEvent::checkLists(const std::vector<StageReward>& stages, const std::vector<StageRange>& ranges) {
  if (stages.empty()) return "no stages";
  std::set<int> seen;
  for (const StageReward& s : stages) {
    const std::string name = "stage " + std::to_string(s.stage);
    // The insert fails for a number seen before, so stages 1, 2, 2 are refused at the third record
    // with "stage 2 is not a new positive number".
    if (s.stage <= 0 || !seen.insert(s.stage).second) return name + " is not a new positive number";
    if (s.targetCount <= 0) return name + " has no positive target";
    if (s.rewardType < 0 || s.rewardType > kMaxRewardType) return name + " has an unknown reward type";
    if (s.reward.empty() || s.reward.size() > static_cast<size_t>(kRewardSlots)) return name + " has no reward or too many";
    for (const RewardItem& item : s.reward)
      if (item.type < kCoins || item.type > kWand || item.count <= 0)
        return name + " has a reward of an unknown kind or no count";
  }
  for (const StageRange& r : ranges)
    if (r.begin < 0 || r.end < r.begin) return "a world range is empty or negative";
  return {};
}

// The comparison is strict, so the event still runs during the second that equals its end time.
bool MiniEvent::isEventTimeUp() const { return getEndTime() < engine::clock::wallSeconds(); }

bool MiniEvent::removeEventIfExpired() {
  if (!isEventTimeUp()) return false;
  // Keeps this object alive until the function returns, since removeEvent may drop the store's
  // reference while a member function of the event is still running.
  engine::RefPtr<MiniEvent> hold(this);
  if (getState() != kEnded) setState(kEnded);
  unloadRes();
  MiniEventManager::shared()->removeEvent(this);
  return true;
}

// Resets the stored progress before the state changes to ongoing. The repeat counter defaults to
// -1, so the first start stores 0 and the second stores 1.
void MiniEvent::start() {
  Settings::set(Settings::kMiniEventStage, 1);
  Settings::set(Settings::kMiniEventCurCollectCount, 0);
  Settings::set(Settings::kMiniEventHasShowFinish, false);
  // Without this reset a repeated event would find the mark of its previous run, and
  // updateProgress would pass over the payment of its last stage.
  Settings::set(kLastStagePaidKey, false);
  Settings::set(Settings::kMiniEventRepeatTime, Settings::getInt(Settings::kMiniEventRepeatTime, -1) + 1);
  setState(kOngoing);
}

bool MiniEvent::shouldShowEventWelcome() const {
  return engine::clock::wallSeconds() >= getStartTime() && getState() == kNotStarted;
}

// isFinishAllStage goes through the manager's getActiveEvent, so this is false outside the world
// ranges or after the end time, even with the last stage filled.
bool MiniEvent::shouldShowEventFinish() const {
  return !Settings::getBool(Settings::kMiniEventHasShowFinish, false) && MiniEventManager::shared()->isFinishAllStage();
}

std::string MiniEvent::getSoundEffect(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(std::size(kSounds)) || !asset_) return {};
  return asset_->getPath(kSounds[slot]);
}

// Both divisions round down: 48 tiles are a multiple of 4 and give 8, while 42 are not and give 3.
int MiniEvent::calculateEventTileCount(int tiles) { return tiles % 4 == 0 ? tiles / 6 : tiles / 12; }

int MiniEvent::getTargetCount(int stage) const {
  for (const StageReward& s : stages_)
    if (s.stage == stage) return s.targetCount;
  return 0;
}

// Reaching the target exactly is enough: with 18 collected and a target of 20, two more tiles
// answer true.
bool MiniEvent::isStageWillLevelUp(int more) const {
  MiniEventManager* m = MiniEventManager::shared();
  return m->getCurCollectCount() + more >= getTargetCount(m->getCurStage());
}

// Takes the maximum and not the final record, because the configuration may list its stages in any
// order.
int MiniEvent::getLastStage() const {
  int last = 0;
  for (const StageReward& s : stages_) last = std::max(last, s.stage);
  return last;
}

// True when no record carries the number; getCurStage then falls back to the last stage.
bool MiniEvent::isIllegalStage(int stage) const {
  return std::none_of(stages_.begin(), stages_.end(), [stage](const StageReward& s) { return s.stage == stage; });
}

bool MiniEvent::isIllegalCount(int count) const {
  return count >= getTargetCount(MiniEventManager::shared()->getCurStage());
}

// The pointer leads into stages_, so it must not be kept past a reload of the lists or the life of
// the event. refreshReward copies the record for that reason.
const StageReward* MiniEvent::getStageReward() const {
  const int stage = MiniEventManager::shared()->getCurStage();
  for (const StageReward& s : stages_)
    if (s.stage == stage) return &s;
  return nullptr;
}

bool MiniEvent::isWorldIndexLegal() const {
  const int world = MiniEventManager::currentWorldIndex();
  // Without ranges any_of is false, so an event that lists none is offered in no world.
  return std::any_of(ranges_.begin(), ranges_.end(),
                     [world](const StageRange& r) { return world >= r.begin && world <= r.end; });
}

// Types 2 to 5 have a fixed picture whatever the stage pays. The other types use the icon of their
// item, which works for a single item; a plain stage with several items gets an empty name.
std::string MiniEvent::getRewardRes() const {
  const StageReward* s = getStageReward();
  if (!s) return {};
  switch (s->rewardType) {
    case 2:
      return "mini_event/img_event_bonus_gift.png";
    case 3:
    case 4:
      return "mini_event/img_event_bonus_box.png";
    case 5:
      return "mini_event/img_event_bonus_redbox.png";
    default:
      break;
  }
  if (s->reward.size() != 1) return {};
  const auto it = bonusIcons().find(s->reward.front().type);
  return it == bonusIcons().end() ? std::string() : it->second;
}

namespace {

constexpr const char* kEventSheet = "res/event.plist";
constexpr const char* kEventSheetTexture = "res/event.png";
constexpr const char* kClockSkeleton = "spine/clock.json";
constexpr const char* kClockTextures[] = {"spine/clock.png", "spine/event_special.png", "spine/star_shine.png"};
constexpr const char* kThemePicture = "mini_event/img_event_open.png";

// A null root gives null, so callers can look up parts of a layout that may be missing without a
// check of their own.
template <class T = engine::Node>
T* part(engine::Node* root, const char* id) {
  return root ? zorva::findChildById<T>(root, id) : nullptr;
}

// Puts the stage's reward icon and its count into a progress display (below holder).
void showStageReward(engine::Node* holder, const std::string& icon, const StageReward* stage) {
  // The sprite built here just lends its frame to the one in the layout. If the image cannot be
  // made, the icon already shown stays.
  if (auto* reward = part<engine::Sprite>(holder, "reward"))
    if (engine::Sprite* look = zorva::makeSpriteFromImage(icon)) reward->setSpriteFrame(look->getSpriteFrame());
  if (auto* label = part<engine::Label>(holder, "reward_count")) label->setString(MiniEvent::rewardCountText(stage));
}

}  // namespace

// The reward's count as the progress display shows it: coins bare, other items as "x<n>", and
// "x1" for a stage that pays several items.
std::string MiniEvent::rewardCountText(const StageReward* stage) {
  if (!stage || stage->reward.size() != 1) return "x1";
  const RewardItem& item = stage->reward.front();
  return (item.type == kCoins ? "" : "x") + std::to_string(item.count);
}

void MiniEvent::loadRes() {
  if (!asset_) return;
  engine::FileSystem* files = engine::FileSystem::getInstance();
  const std::string folder = asset_->getPath("");
  // The search paths are compared in the form with a trailing slash, so a folder already listed
  // that way is not added again when loadRes runs for another event object of the same package.
  const std::string listed = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  const std::vector<std::string> paths = files->getSearchPaths();
  if (std::find(paths.begin(), paths.end(), listed) == paths.end()) files->addSearchPath(folder);
  const std::string sheet = asset_->getPath(kEventSheet);
  if (files->fileExists(sheet))
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet, asset_->getPath(kEventSheetTexture));
  else
    engine::log("[MiniEvent] event %d has no sheet %s; its pictures come from files", getId(), kEventSheet);
  zorva::setExtraStringTableDir(folder);
}

void MiniEvent::unloadRes() {
  if (!asset_) return;
  engine::Director* director = engine::Director::getInstance();
  director->getSpriteFrameCache()->removeSpriteFramesFromFile(asset_->getPath(kEventSheet));
  director->getTextureCache()->removeTextureForKey(asset_->getPath(kEventSheetTexture));
  // These textures are dropped by their relative names, whereas the sheet's texture above goes by
  // its path inside the package.
  for (const char* texture : kClockTextures) director->getTextureCache()->removeTextureForKey(texture);
  zorva::ZorvaCache::clearAll();
  for (const char* sound : kSounds) Sounds::unloadEffect(asset_->getPath(sound).c_str());
}

engine::Node* MiniEvent::getProgressNode() {
  const std::string icon = getRewardRes();
  // Tested before the layout is built; getThemeNode passes this null on, so a stage without an
  // icon has no theme picture either.
  if (icon.empty()) return nullptr;
  engine::Node* node = zorva::makeNodeWithXml(nullptr, "layout/minievent_progress.xml", json::object());
  if (!node) {
    engine::log("[MiniEvent] the progress layout cannot be built");
    return nullptr;
  }
  MiniEventManager* m = MiniEventManager::shared();
  const int count = m->getCurCollectCount();
  const int target = m->getCurTargetCount();
  showStageReward(node, icon, getStageReward());
  // The product is formed in long long, so a large count cannot overflow before the division. The
  // share is cut to a whole percent: 1 of 3 shows 33.
  if (auto* bar = part<engine::ProgressTimer>(node, "event_progress"))
    bar->setPercentage(target > 0 ? static_cast<float>(static_cast<long long>(count) * 100 / target) : 0.f);
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", count, target);
  if (auto* label = part<engine::Label>(node, "label_event_progress")) label->setString(text);
  return node;
}

engine::Node* MiniEvent::getTimerNode() {
  // The count-down is the layout's own timer, given the end time as a parameter.
  engine::Node* node =
      zorva::makeNodeWithXml(nullptr, "layout/minievent_timer.xml", json{{"end", static_cast<int64_t>(getEndTime())}});
  if (!node) {
    engine::log("[MiniEvent] the timer layout cannot be built");
    return nullptr;
  }
  // The clock is decoration: when the skeleton cannot be had, the timer is returned without it.
  if (engine::Node* clock = zorva::ZorvaCache::getSpineAnimation(kClockSkeleton, "")) {
    const engine::Size s = node->getContentSize();
    clock->setPosition(s.width / 2 - 98, s.height / 2);
    node->addChild(clock);
    if (auto* skeleton = dynamic_cast<zorva::SpineAnimation*>(clock)) skeleton->setAnimation(1, "clock", true);
  }
  return node;
}

engine::Node* MiniEvent::getThemeNode() {
  engine::Sprite* theme = zorva::makeSpriteFromImage(kThemePicture);
  // An empty sprite stands in for a missing picture, so the progress and timer nodes still have a
  // parent to hang on.
  if (!theme) theme = engine::Sprite::create();
  engine::Node* progress = getProgressNode();
  if (!progress) return nullptr;
  // The level-complete dialog flies the collected tiles to the picture by this name.
  theme->setName("event_theme_img");
  const engine::Size s = theme->getContentSize();
  progress->setPosition(s.width / 2, s.height / 2 + 110);
  theme->addChild(progress, 10);
  if (engine::Node* timer = getTimerNode()) {
    timer->setPosition(s.width / 2, s.height / 2 - 200);
    theme->addChild(timer, 10);
  }
  return theme;
}

// ---- MiniEventManager

MiniEventManager* MiniEventManager::shared() {
  // Allocated once and not deleted, so callbacks that capture the manager can outlast any screen.
  static MiniEventManager* manager = new MiniEventManager();
  return manager;
}

void MiniEventManager::setWorldIndexSource(std::function<int()> source) { worldIndexSource() = std::move(source); }

int MiniEventManager::currentWorldIndex() { return worldIndexSource() ? worldIndexSource()() : 0; }

MiniEvent* MiniEventManager::getActiveEvent() {
  // The qualified call reaches the base lookup and avoids calling this override again. The cast
  // holds because makeEvent creates MiniEvent objects. Null here merely hides the event;
  // checkActiveEventTimeUp is what removes an expired one.
  auto* ev = static_cast<MiniEvent*>(BaseEventStore::getActiveEvent());
  if (!ev || !ev->isWorldIndexLegal() || ev->isEventTimeUp()) return nullptr;
  return ev;
}

MiniEvent* MiniEventManager::makeEvent(zorva::EventAsset* asset) {
  if (!asset) return nullptr;
  // The new event's reference passes to the caller when the event is accepted and is released
  // below when it is refused.
  auto* ev = new MiniEvent(asset);
  const std::string why = ev->validate();
  if (why.empty()) {
    // Only an accepted package reaches the search paths and the texts.
    ev->loadRes();
    return ev;
  }
  // The store asks again on every call; one line per package is enough.
  if (refused_.insert(asset->id).second) engine::log("[MiniEvent] event %d refused: %s", asset->id, why.c_str());
  ev->release();
  return nullptr;
}

void MiniEventManager::checkActiveEventTimeUp() {
  // Uses the base lookup because this class's getActiveEvent already answers null for an expired
  // event, which would then not be removed.
  if (auto* ev = static_cast<MiniEvent*>(BaseEventStore::getActiveEvent())) ev->removeEventIfExpired();
}

void MiniEventManager::clearData() {
  if (states_.is_object()) states_ = json::object();
  if (active_) {
    active_->release();
    active_ = nullptr;
  }
  saveStates();
}

int MiniEventManager::getCurStage() {
  const int s = Settings::getInt(Settings::kMiniEventStage, 0);
  MiniEvent* ev = getActiveEvent();
  if (s <= 0 || !ev) return 1;
  // The stored number can be missing from the configuration, for instance when a package has fewer
  // stages than the one before it: with stages 1 to 3 and 4 stored, the answer is 3.
  return ev->isIllegalStage(s) ? ev->getLastStage() : s;
}

int MiniEventManager::getCurCollectCount() {
  if (!getActiveEvent()) return 0;
  return std::max(0, Settings::getInt(Settings::kMiniEventCurCollectCount, 0));
}

int MiniEventManager::getCurTargetCount() {
  MiniEvent* ev = getActiveEvent();
  return ev ? ev->getTargetCount(getCurStage()) : 0;
}

// Changes the stored count and nothing else; paying and closing a filled stage is left to
// updateProgress.
void MiniEventManager::collectMiniEventTiles(int n) {
  Settings::set(Settings::kMiniEventCurCollectCount, Settings::getInt(Settings::kMiniEventCurCollectCount, 0) + n);
}

void MiniEventManager::setStage(int stage) { Settings::set(Settings::kMiniEventStage, stage); }

// Without an active event both numbers are 0 and this is true, which is why isFinishAllStage tests
// the event first.
bool MiniEventManager::isFinishCurStage() { return getCurCollectCount() >= getCurTargetCount(); }

bool MiniEventManager::isFinishAllStage() {
  MiniEvent* ev = getActiveEvent();
  return ev && getCurStage() == ev->getLastStage() && isFinishCurStage();
}

int MiniEventManager::getRepeatTimes() const { return Settings::getInt(Settings::kMiniEventRepeatTime, -1); }

void MiniEventManager::finishCurStage() {
  MiniEvent* ev = getActiveEvent();
  // The last stage keeps its full count, because isFinishAllStage, and through it
  // shouldShowEventFinish, must stay true after the payment.
  if (!ev || isFinishAllStage()) return;
  const int stage = getCurStage();
  const int target = ev->getTargetCount(stage);
  const int count = getCurCollectCount();
  if (count < target) return;
  // With 23 tiles against a target of 20, 3 are carried into the next stage.
  Settings::set(Settings::kMiniEventCurCollectCount, count - target);
  Settings::set(Settings::kMiniEventStage, stage + 1);
}

void MiniEventManager::showCount(engine::Node* holder, int shown, int target, bool animate) {
  if (!holder) return;
  // Capped at the target, so 23 of 20 fills the bar to 100 and the label reads "20/20"; the
  // surplus appears after the claim.
  const int pct = target > 0 ? std::min(shown, target) * 100 / target : 0;
  if (auto* bar = zorva::findChildById<engine::ProgressTimer>(holder, "event_progress")) {
    // Ends a fill still in progress, which would otherwise go on overwriting the percentage set
    // below.
    bar->stopAllActions();
    if (animate)
      bar->runAction(engine::ProgressTo::create(0.3f, static_cast<float>(pct)));
    else
      bar->setPercentage(static_cast<float>(pct));
  }
  if (auto* label = zorva::findChildById<engine::Label>(holder, "label_event_progress")) {
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", std::min(shown, target), target);
    label->setString(text);
  }
}

// A null holder is allowed: the display steps pass over it, while counting and paying go on. A
// count of 0 adds nothing and just evaluates what is stored, which is how payStage continues the
// chain.
void MiniEventManager::updateProgress(engine::Node* holder, int count, const std::function<void()>& done) {
  if (!getActiveEvent()) {
    if (done) done();
    return;
  }
  // Stored before anything is shown, so tiles already counted survive if the app is closed during
  // the animation.
  collectMiniEventTiles(count);
  const int target = getCurTargetCount();
  const int shown = getCurCollectCount();
  showCount(holder, shown, target, true);
  // An unfilled stage, or the last stage filled and already paid: nothing more to pay.
  if (target <= 0 || shown < target || (isFinishAllStage() && Settings::getBool(kLastStagePaidKey, false))) {
    if (done) done();
    return;
  }
  // Example with targets 20 and 10, stage 2 being the last: 18 collected plus 15 makes 33, so
  // stage 1 pays and leaves 13. After the claim 13 fills stage 2, which pays and is marked, and
  // done runs after its claim.
  payStage(holder, done);
}

void MiniEventManager::payStage(engine::Node* holder, const std::function<void()>& done) {
  MiniEvent* ev = getActiveEvent();
  const StageReward* stage = ev ? ev->getStageReward() : nullptr;
  // One slot for each item kind, with repeated kinds added up: 50 coins and another 100 coins
  // reach the dialog as 150.
  std::vector<int> counts(kRewardSlots, 0);
  if (stage)
    for (const RewardItem& item : stage->reward)
      if (item.type >= 0 && item.type < kRewardSlots) counts[item.type] += item.count;
  // The target and the last-stage test are read before finishCurStage, which moves the current
  // stage on and would make both answers refer to the next one.
  const int filledTarget = getCurTargetCount();
  const bool last = isFinishAllStage();
  // The stage closes before its dialog and the dialog credits the items as it opens, so a kill
  // after this point neither loses the reward nor pays it twice. The last stage is never
  // closed; a mark keeps it from paying again.
  if (last)
    Settings::set(kLastStagePaidKey, true);
  else
    finishCurStage();
  // Called after the stage is closed, so it reads the reward of the stage that follows.
  refreshReward(holder);
  CollectCoinDialog* dialog = zorva::show<CollectCoinDialog>(counts, kWayFree);
  // Empties the bar against the target just filled; the updateProgress call after the claim then
  // animates the surplus against the new target.
  showCount(holder, 0, filledTarget, false);
  if (!dialog) {
    engine::log("[MiniEvent] the stage reward dialog cannot be shown");
    // The chain ends here without a claim. A surplus stays in Settings and is looked at again by
    // the next updateProgress.
    if (done) done();
    return;
  }
  // The callback holds a reference to the holder, so the node still exists at the claim even if
  // its screen has gone. Capturing this is sound because the manager is not deleted.
  dialog->setCallback([this, keep = engine::RefPtr<engine::Node>(holder), done, last](int result) {
    if (result != CollectCoinDialog::kClaimed) return;
    if (!last)
      updateProgress(keep.get(), 0, done);
    else if (done)
      done();
  });
}

void MiniEventManager::refreshReward(engine::Node* holder) {
  engine::Node* bg = part(holder, "reward_bg");
  MiniEvent* ev = getActiveEvent();
  if (!bg || !ev) return;
  // A copy: the event may be gone by the time the new icon comes in.
  const StageReward* current = ev->getStageReward();
  const std::string icon = current ? ev->getRewardRes() : std::string();
  const StageReward stage = current ? *current : StageReward();
  // The filled stage's icon bows out; the stage now current comes in with its own icon, or the
  // old one stays when the new stage has none to show.
  auto swap = engine::CallFunc::create([bg, stage, icon] {
    if (!icon.empty()) showStageReward(bg, icon, &stage);
  });
  // Stages can fill in quick succession, so a pulse still running is stopped before the next one
  // starts.
  bg->stopAllActions();
  // The swap comes after 0.4 seconds (0.15 + 0.05 + 0.05 + 0.15), when the old icon has faded out.
  // The two steps of zero length then shrink the node to nothing and make it opaque again, so the
  // new icon grows in from size 0.
  bg->runAction(engine::Sequence::create(
      engine::ScaleTo::create(0.15f, 1.2f), engine::ScaleTo::create(0.05f, 1.f), engine::DelayTime::create(0.05f),
      engine::FadeOut::create(0.15f), swap, engine::ScaleTo::create(0, 0), engine::FadeIn::create(0),
      engine::ScaleTo::create(0.15f, 1.2f), engine::ScaleTo::create(0.05f, 1.f)));
}

// A negative count is stored as 0, which means no tiles are waiting.
void MiniEventManager::needGetInJigsaw(int count) { Settings::set(kJigsawCollectKey, std::max(0, count)); }

int MiniEventManager::getInJigsawCount() const { return Settings::getInt(kJigsawCollectKey, 0); }

void MiniEventManager::setFinishDialogOpener(FinishDialogOpener opener) { finishDialogOpener() = std::move(opener); }

engine::Node* MiniEventManager::showEventFinish(float delay) {
  // Marked before the opener runs, so shouldShowEventFinish turns false even when no dialog opens,
  // and the finish is not offered again until start clears the mark.
  Settings::set(Settings::kMiniEventHasShowFinish, true);
  MiniEvent* ev = getActiveEvent();
  engine::Node* dialog = finishDialogOpener() ? finishDialogOpener()(delay) : nullptr;
  // The state changes after the opener has run, so a dialog built there still finds the event in
  // the state it had.
  if (ev) ev->setState(MiniEvent::kEnded);
  if (!dialog) engine::log("[MiniEvent] the finish dialog cannot be shown");
  return dialog;
}
