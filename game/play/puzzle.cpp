#include "game/play/puzzle.h"

#include <cstdio>

#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "framework/ui/scene/transitions.h"
#include "framework/ui/scene/scene_state.h"
#include "framework/ui/widgets/waiting_overlay.h"
#include "framework/services/util/documents.h"
#include "framework/services/util/json_read.h"
#include "game/play/game_scene.h"
#include "game/play/linked_services.h"
#include "game/play/user_data.h"
#include "game/play/world_data.h"

Puzzle::~Puzzle() = default;

int Puzzle::getIndex() const { return world_ ? world_->getPuzzleIndex(this) : 0; }

int Puzzle::getWorldIndex() const { return world_ ? world_->getIndex() : 0; }

std::string Puzzle::getName() const {
  char text[32];
  std::snprintf(text, sizeof text, "%d-%d", getWorldIndex() + 1, getIndex() + 1);
  return text;
}

std::string Puzzle::getStatKey() const {
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%03d", getWorldIndex() + 1, getIndex() + 1);
  return text;
}

int Puzzle::getGlobalIndex() const { return world_ ? world_->getFirstPuzzleGlobalIndex() + getIndex() : -1; }

int Puzzle::getLevel() const { return world_ ? getGlobalIndex() + 1 : 0; }

Puzzle* Puzzle::getNext() const { return world_ ? world_->getPuzzle(getIndex() + 1) : nullptr; }

bool Puzzle::isLastPuzzleOfWorld() const {
  return world_ && world_->getLastPuzzleGlobalIndex() == getGlobalIndex();
}

int Puzzle::getStars() const { return UserData::shared()->getStarsOfPuzzle(this); }

bool Puzzle::isFinished() const { return UserData::shared()->isFinished(this); }

bool Puzzle::isLocked() const {
  if (UserData::shared()->getCurrentPuzzle() == this) return false;
  return !isFinished();
}

namespace {
Puzzle::TutorialSceneMaker g_tutorialMaker = nullptr;
Puzzle::FlipRoute g_flipRoute = nullptr;

bool isTutorialIndex(int g) { return (g >= 0 && g <= 5) || g == 11 || g == 17 || g == 21; }
}  // namespace

bool Puzzle::isTutorialPuzzle() const { return !world_ || isTutorialIndex(getGlobalIndex()); }

bool Puzzle::needShowTutorial() const {
  if (!world_) return !isFinished();
  const int g = getGlobalIndex();
  if (g == 0) return true;
  return isTutorialIndex(g) && !isFinished();
}

void Puzzle::loadData(const std::function<void(bool)>& callback) {
  if (data_) {
    if (callback) callback(true);
    return;
  }
  const bool ok = loadVarientData() || loadBuiltinData();
  if (callback) callback(ok);
}

bool Puzzle::loadVarientData() {
  const int g = getGlobalIndex();
  linked::startExperimentAt(g);
  const int variant = linked::variantPuzzleIdAt(g);
  if (variant <= 0) return false;
  const std::optional<std::vector<uint8_t>> bytes = linked::cachedVariantRecord(variant);
  if (!bytes) return false;
  nlohmann::json value;
  if (!zorva::decodeMsgPack(bytes->data(), bytes->size(), value, kPuzzleRecordLimits)) {
    engine::log("[Puzzle] variant %d of level %d does not decode", variant, g + 1);
    return false;
  }
  const nlohmann::json* record = zorva::findMember(value, "data");
  if (!record) return false;
  if (loadDataFromJson(*record)) return true;
  engine::log("[Puzzle] variant %d of level %d is not playable; the built-in record is used", variant, g + 1);
  return false;
}

bool Puzzle::loadBuiltinData() {
  if (!world_) return false;
  const zorva::MsgpackZip& package = WorldManager::shared()->getPackage(world_->getDataPath());
  return loadDataFromJson(package.load("p" + std::to_string(id_), kPuzzleRecordLimits));
}

bool Puzzle::loadDataFromJson(const nlohmann::json& value) {
  engine::RefPtr<PuzzleData> data(new PuzzleData());
  data->release();  // the holder keeps the only reference
  from_json(value, *data);
  recordTypeCnt_ = data->typeCnt;
  recordTileCount_ = data->getTileCount();
  if (!validatePuzzleData(*data)) return false;
  setData(data.get());
  return true;
}

void Puzzle::setData(PuzzleData* data) { data_ = data; }

void from_json(const nlohmann::json& value, Puzzle& puzzle) {
  if (const nlohmann::json* id = zorva::findMember(value, "id"); id && id->is_number())
    puzzle.setId(zorva::asInt(*id, puzzle.getId()));
}

void Puzzle::setTutorialSceneMaker(TutorialSceneMaker maker) { g_tutorialMaker = maker; }
void Puzzle::setFlipRoute(FlipRoute route) { g_flipRoute = route; }

void Puzzle::startPlay() {
  bool ok = getData() != nullptr;
  if (!ok) {
    // The record is read from disk first: the player sees the overlay instead of a frozen tap.
    zorva::exp::LoadingLayer::show("", 0);
    ok = loadVarientData() || loadBuiltinData();
  }
  zorva::exp::LoadingLayer::dismiss();
  if (!ok) {
    engine::log("[Puzzle] level %d cannot be started: its record did not load", getLevel());
    return;
  }
  if (g_flipRoute && !GameScene::getCurrent() && !needShowTutorial() && g_flipRoute(this)) return;
  const char* transition = GameScene::getCurrent() ? "trans/game_to_game" : "trans/jigsaw_to_game";
  if (g_tutorialMaker && getWorld() && needShowTutorial()) {
    if (GameScene* scene = g_tutorialMaker(this, false)) {
      if (auto* t = zorva::TransitionCustom::create(scene, transition)) engine::Director::getInstance()->replaceScene(t);
      return;
    }
    engine::log("[Puzzle] level %d's tutorial scene could not be made; it starts as a plain level", getLevel());
  }
  zorva::replaceSceneWithAnim<GameScene>(transition, this, false, static_cast<GameState*>(nullptr));
}
