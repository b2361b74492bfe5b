// The board scene's tool bar and tile tools on screen: the four tool buttons and their presses,
// the nodes that ride on tiles (bombs, rockets, covers), the explosion, the rockets' flight, the
// hint's drawing and lights, the wand's lights and bursts, the wand tip, and the tool offer.
// Every decision is the model's (level_play.h); this shows what it was told.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/sounds.h"
#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/util/nodes.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/pool/node_pool.h"
#include "framework/ui/text/label_factory.h"
#include "framework/ui/widgets/spine_animation.h"
#include "game/play/game_scene.h"
#include "game/play/game_tool_button.h"
#include "game/play/tile_sprite.h"
#include "game/play/tile_tool.h"
#include "game/play/tool_offer.h"
#include "game/play/user_data.h"
#include "game/progression/coin_manager.h"

using namespace engine;

namespace {

// Spends from the item store and counts each use in the puzzle's stored progress.
class StoreServices : public PlayServices {
 public:
  explicit StoreServices(Puzzle* puzzle) : puzzle_(puzzle) {}
  bool useItem(VirtualItemType type) override { return CoinManager::shared()->use(type, 1, kWayNone); }
  // Only the four tool bar items have a stored count; a use of any other type is ignored.
  void recordToolUse(VirtualItemType type) override {
    UserData* user = UserData::shared();
    switch (type) {
      case kChange: user->addChangeToolUsed(puzzle_); break;
      case kHints: user->addHintToolUsed(puzzle_); break;
      case kRefresh: user->addRefreshToolUsed(puzzle_); break;
      case kWand: user->addWandToolUsed(puzzle_); break;
      default: break;
    }
  }

 private:
  const Puzzle* puzzle_;  // the scene holds it
};

Vec2 toVec(const CellPoint& p) { return {p.x, p.y}; }

// A node's position is in its parent's space, so the parent converts it. A node without a parent
// gives its position unchanged.
Vec2 worldOf(Node* n) { return n->getParent() ? n->getParent()->convertToWorldSpace(n->getPosition()) : n->getPosition(); }

constexpr const char* kWandLockIcon = "game/tools_wand_lock.png";

struct ToolButtonId {
  VirtualItemType type;
  const char* id;
};
// Ties each item type to its button's id in the layout. getToolButton and initToolButtons both
// read this table, so a tool added here is looked up and wired by the same loops.
constexpr ToolButtonId kToolButtons[] = {
    {kChange, "btn_change"}, {kHints, "btn_hints"}, {kRefresh, "btn_refresh"}, {kWand, "btn_wand"}};

// The tools' pictures that are image files of their own, and the skeletons of the explosion and
// the rockets' hammer, are loaded with the first board, so that
// a later level that first shows a bomb or a rocket does not grow the texture cache and every
// level ends with the same objects alive.
void preloadToolPictures() {
  // A function static is initialised once per run, so later boards pass through here without
  // loading again.
  static const bool loaded = [] {
    // A picture already found as a sprite frame is skipped; only the rest are loaded as textures
    // of their own.
    for (const char* file : {"game/cube_bomb.png", "game/bomb_progress.png", "game/bomb_light.png",
                             "game/cube_rocket.png", "game/cube_answer.png", "game/tools_wand_lock.png",
                             "game/bg_bottom_shadow_2.png", "game/pic_light_hint.png", "game/img_right.png",
                             "common/tips_bubble.png"})
      if (!SpriteFrameCache::getInstance()->findFrame(file)) Director::getInstance()->getTextureCache()->addImage(file);
    // The skeletons' data is kept once loaded.
    for (const char* name : {"bomb", "hammer"})
      zorva::make<zorva::SpineAnimation>(nullptr, std::string("spine/") + name + ".json", std::string("spine/") + name + ".atlas");
    return true;
  }();
  (void)loaded;
}

}  // namespace

std::unique_ptr<PlayServices> GameScene::makeStoreServices(Puzzle* puzzle) {
  return std::make_unique<StoreServices>(puzzle);
}

// ---- The tool bar

GameToolButton* GameScene::getToolButton(VirtualItemType type) {
  for (const ToolButtonId& b : kToolButtons)
    if (b.type == type) return zorva::findChildById<GameToolButton>(this, b.id);
  return nullptr;
}

// Pictures are loaded before the buttons are wired. A button the layout lacks stays null, and the
// other methods here check for that before using one.
void GameScene::initToolButtons() {
  preloadToolPictures();
  changeButton_ = getToolButton(kChange);
  hintButton_ = getToolButton(kHints);
  refreshButton_ = getToolButton(kRefresh);
  wandButton_ = getToolButton(kWand);
  for (const ToolButtonId& b : kToolButtons)
    if (GameToolButton* button = getToolButton(b.type)) {
      const VirtualItemType type = b.type;
      button->setCallBack([this, type] { pressTool(type); });
    }
  updateGameToolLayout();
}

// The model decides whether a press acts, so the scene compares the use counts before and after
// the call. A hint count going from 2 to 3 means the hint was used and its sound plays; an
// unchanged count plays nothing.
void GameScene::pressTool(VirtualItemType type) {
  // Before the board has come in, nothing on it can be used.
  if (!play_ || !tilesBuilt_ || initAnimating_) return;
  // A reference, not a copy: the comparisons below must see the counts as the model has left them.
  const GameState& s = *state_;
  const int hints = s.hintCount, refreshes = s.refreshCount, wands = s.wandCount;
  switch (type) {
    case kChange: onChangeClick(); break;
    case kHints: play_->pressHint(); break;
    case kRefresh: play_->pressRefresh(); break;
    case kWand: play_->pressWand(); break;
    default: break;
  }
  if (s.hintCount > hints) Sounds::playEffect(Sounds::kToolUseHint);
  if (s.refreshCount > refreshes) {
    Sounds::playEffect(Sounds::kToolUseRefresh);
    // A drawn hint shows a path between the old places of the tiles, which the refresh has just
    // changed.
    removeHintDrawing();
  }
  if (s.wandCount > wands && wandButton_)
    if (Sprite* icon = wandButton_->getIcon()) {
      // The icon may be in the middle of a hop from showWandTipsAnims. Stopping it there would
      // leave it raised, so its height is set back to the middle of the button.
      icon->stopAllActions();
      icon->setPositionY(wandButton_->getContentSize().height / 2);
    }
  syncShield();
}

// Spreads the tools over four places once the wand is to be shown; until then the layout's own
// places stand.
void GameScene::updateGameToolLayout() {
  if (!UserData::shared()->isNeedShowWandTool()) return;
  if (wandButton_) wandButton_->setVisible(true);
  if (Node* decor = zorva::findChildById<Node>(this, "tool_decor4")) decor->setVisible(true);
  const std::pair<Node*, const char*> places[] = {
      {wandButton_, "tool_decor1"}, {changeButton_, "tool_decor2"}, {refreshButton_, "tool_decor3"}, {hintButton_, "tool_decor4"}};
  // Offsets from the parent's middle. In a parent 750 wide the wand stands at 93, change at 280,
  // refresh at 470 and the hint at 657, each with its decor at the same x.
  const float xs[] = {-282, -95, 95, 282};
  for (size_t i = 0; i < 4; ++i) {
    Node* decor = zorva::findChildById<Node>(this, places[i].second);
    for (Node* n : {places[i].first, decor}) {
      if (!n || !n->getParent()) continue;
      n->setPositionX(n->getParent()->getContentSize().width / 2 + xs[i]);
    }
  }
}

// This only ever masks: a wand that has work again is not unmasked here.
void GameScene::checkWandToolState() {
  if (wandButton_ && play_ && play_->wandHasNothingToDo()) maskTool(wandButton_);
}

void GameScene::maskTool(GameToolButton* button) {
  if (!button) return;
  button->maskTool();
  button->setIcon(kWandLockIcon, "");
  button->setClickIcon(kWandLockIcon);
  button->setClickInnerOffset({0, -5});
}

// Unlike maskTool, this disables the button and hides its count and label.
void GameScene::lockTool(GameToolButton* button) {
  if (!button) return;
  button->setIcon("game/btn_lock.png", "");
  button->setEnabled(false);
  button->hideCount();
  if (Node* label = button->getChildByName("tool_label")) label->setVisible(false);
}

void GameScene::showUseToolTips(GameToolButton* button) {
  if (button) button->runTipAnimation();
}

// Play is paused before the offer is asked for, so each way out has to deal with resuming: at once
// when no dialog could be made, otherwise when the dialog leaves.
void GameScene::showBuyVirtualItemDialog(VirtualItemType type) {
  if (play_) play_->pause();
  Node* dialog = tooloffer::show(type);
  if (!dialog) {
    // As if the offer had been closed at once: nothing is bought and play goes on.
    if (play_) play_->resume();
    return;
  }
  dialog->setOnExitCallback([this] {
    // The dialog may also leave because the scene is being replaced. The running scene is compared
    // first, so play_ is not touched unless this scene is still the one on screen. A clock that
    // has not started is not resumed by the offer closing.
    if (GameScene::getCurrent() == this && play_->isClockStarted()) play_->resume();
  });
}

void GameScene::onBuyTool(VirtualItemType itemType) {
  showBuyVirtualItemDialog(itemType);
  if (observer_) observer_->onBuyTool(itemType);
}

// ---- Tile tools

void GameScene::showToolOf(int tile, bool fadeIn) {
  TileSprite* s = sprite(tile);
  if (!s) return;
  const ToolKind kind = play_->board().tile(tile).tool;
  // A node that already shows the right kind is kept, so a repeated call neither rebuilds it nor
  // restarts its fade.
  const bool shown = (kind == ToolKind::Bomb && s->hasBomb()) || (kind == ToolKind::Clear && s->hasClear()) ||
                     (kind == ToolKind::Secret && s->hasSecret());
  if (shown) return;
  // The old node goes before the new kind is looked at, so a tile never carries two, and a tile
  // whose tool is now None ends up with a bare face.
  s->removeTool();
  TileTool* tool = nullptr;
  switch (kind) {
    case ToolKind::Bomb: tool = zorva::make<Bomb>(nullptr, static_cast<int>(metrics_.cellWidth)); break;
    case ToolKind::Clear: tool = zorva::make<Clear>(nullptr); break;
    case ToolKind::Secret: tool = zorva::make<Secret>(nullptr); break;
    case ToolKind::None: return;
  }
  if (!tool) {
    engine::log("[GameScene] the picture of a tile tool is missing; tile %d shows none", tile);
    return;
  }
  s->attachTool(tool);
  // A cover is centred on its tile and appears at once, whatever fadeIn says; only bombs and
  // rockets fade in.
  if (kind == ToolKind::Secret) {
    zorva::Align(tool).centerX(0).centerY(0);
    return;
  }
  // Raises the whole tile in its layer, so that neighbours with a lower order do not draw over the
  // bomb.
  if (kind == ToolKind::Bomb) s->setLocalZOrder(100);
  if (fadeIn) {
    tool->setOpacity(0);
    tool->runAction(FadeIn::create(0.2f));
  }
}

// Hands each bomb node the clock the model holds for its tile. The cast passes over a tile whose
// node is missing or is of another kind.
void GameScene::showBombClocks() {
  if (!play_) return;
  for (int id : play_->bombs())
    if (TileSprite* s = sprite(id))
      if (auto* bomb = dynamic_cast<Bomb*>(s->getTool())) bomb->show(play_->board().tile(id).bomb);
}

void GameScene::onToolPlaced(int tile, ToolKind kind) {
  showToolOf(tile, true);
  if (observer_) observer_->onToolPlaced(tile, kind);
}

void GameScene::onToolRemoved(int tile, ToolKind kind) {
  if (TileSprite* s = sprite(tile)) s->removeTool();
  if (observer_) observer_->onToolRemoved(tile, kind);
}

void GameScene::onBombWarning(int tile) {
  // The light comes with the clock the bomb is shown each frame; this frame's is shown now.
  if (TileSprite* s = sprite(tile))
    if (auto* bomb = dynamic_cast<Bomb*>(s->getTool())) bomb->show(play_->board().tile(tile).bomb);
  if (observer_) observer_->onBombWarning(tile);
}

// The explosion is a node of the scene, so the bomb's own node can go right after it has started.
// The shield is brought in line after that, since the model may have changed its input block.
void GameScene::onBombExploded(int tile) {
  if (TileSprite* s = sprite(tile)) {
    showExplodeAnimation(s);
    s->removeTool();
  }
  syncShield();
  if (observer_) observer_->onBombExploded(tile);
}

// The file and the animation inside it share the name, and the completion callback compares
// against that same name. The spine belongs to the scene and is removed once its single run is
// done.
void GameScene::playSpineOnce(const std::string& name, const Vec2& at, float scale, int z) {
  auto* spine = zorva::make<zorva::SpineAnimation>(nullptr, "spine/" + name + ".json", "spine/" + name + ".atlas");
  if (!spine) return;  // logged by the loader
  spine->setPosition(at);
  spine->setScale(scale);
  addChild(spine, z);
  spine->setAnimation(1, name, false);
  // Two may end in one frame (a rocket's two hammers): each has its own key.
  static unsigned serial = 0;
  const std::string key = "remove_spine" + std::to_string(++serial);
  spine->setOnCompleteCallback([this, spine, name, key](const std::string& done) {
    // Told once per completion; the first takes the node away.
    if (done != name || isScheduled(key)) return;
    // The extra hold keeps the spine alive until the scheduled step, even if something else
    // removes it first; the release there pairs with it.
    spine->retain();
    // The spine is not removed inside its own completion callback, where it would be destroyed
    // while still running; the scheduler does it afterwards.
    scheduleOnce(
        [spine](float) {
          spine->removeFromParent();
          spine->release();
        },
        0, key);
  });
}

void GameScene::showExplodeAnimation(TileSprite* tile) {
  Sounds::playEffect(Sounds::kBomb);
  // The skeleton is drawn at four times the tile's scale, so a tile at 0.5 gets an explosion at 2.
  playSpineOnce("bomb", toVec(metrics_.getCellCenter(tile->cell)), 4 * tile->getScale(), 210);
}

void GameScene::onRocketFired(int rocketTile, const TilePair& pair) {
  pendingTapped_ = -1;
  // The rockets start from the middle of the cell unless the tile still has its tool node, whose
  // real position is then used.
  Vec2 start = toVec(metrics_.getCellCenter(play_->board().tile(rocketTile).cell));
  if (TileSprite* r = sprite(rocketTile))
    if (TileTool* rocket = r->getTool()) start = convertToNodeSpace(worldOf(rocket));
  for (int id : {pair.first, pair.second})
    if (TileSprite* s = sprite(id)) {
      // Marks the tile as taken before the show ends; onHintCleared leaves matched tiles uncovered
      // because of it.
      s->matched = true;
      clearTile(start, s);
      s->setGlow(true);
    }
  syncShield();
  if (observer_) observer_->onRocketFired(rocketTile, pair);
}

// Show only, with no change to the model. The rocket waits, flies while growing, tilts back, then
// swings down; the hammer effect starts at 0.3 + 0.35 + 0.15 + 0.15 + 0.07 = 1.02 seconds. Without
// the picture there is neither rocket nor hammer.
void GameScene::clearTile(const Vec2& start, TileSprite* tile) {
  Sprite* rocket = zorva::makeSpriteFromImage("game/cube_rocket.png");
  if (!rocket) return;
  rocket->setPosition(start);
  rocket->setScale(0.7f * tile->baseScale);
  // The lower right corner is the pivot, so the turns below swing the picture about that corner
  // and the target is where the corner goes.
  rocket->setAnchorPoint({1, 0});
  addChild(rocket, 102);
  const float cell = metrics_.cellWidth;
  // One cell to the right and a tenth of a cell up: with cells 100 wide and a centre at (300, 400)
  // the corner stops at (400, 410).
  const Vec2 target = toVec(metrics_.getCellCenter(tile->cell)) + Vec2{cell, 0.1f * cell};
  const Vec2 hammerAt = toVec(metrics_.getCellCenter(tile->cell));
  const float hammerScale = 1.5f * tile->baseScale;
  rocket->runAction(Sequence::create(
      DelayTime::create(0.3f), Spawn::create(MoveTo::create(0.35f, target), ScaleBy::create(0.25f, 2.4f)),
      Spawn::create(RotateBy::create(0.15f, 40), MoveBy::create(0.15f, {10, 10})), DelayTime::create(0.15f),
      Spawn::create(RotateBy::create(0.07f, -80), MoveBy::create(0.07f, {-10, -10})),
      CallFunc::create([this, hammerAt, hammerScale] { playSpineOnce("hammer", hammerAt, hammerScale, 200); }),
      RemoveSelf::create(true)));
}

// ---- Hint

void GameScene::removeHintDrawing() {
  // The pointers are cleared along with the nodes, since a removed child may be gone. Null is also
  // how the scene tells that no hint is drawn, which makes a second call harmless.
  for (Node** n : {&hintPath_, &hintLights_})
    if (*n) {
      (*n)->removeFromParent();
      *n = nullptr;
    }
}

void GameScene::onHintShown(const TilePair& pair, const ConnectPath& path) {
  // A hint still on screen has to go first: the two pointers are about to be overwritten and its
  // nodes could no longer be reached.
  removeHintDrawing();
  for (int id : {pair.first, pair.second})
    if (TileSprite* s = sprite(id)) {
      s->showHintAnimation();
      // Covered faces are turned up for the hint; onHintCleared turns them back.
      s->flipSecret(true);
    }
  hintPath_ = Node::create();
  hintPath_->setName("hint_path");
  addChild(hintPath_, 400);
  drawPath(path, hintPath_);
  // Must follow drawPath, so that the pieces it added are included and fade in with the holder.
  zorva::enableCascadeOpacityRecursively(hintPath_);
  hintPath_->setOpacity(0);
  hintPath_->runAction(FadeIn::create(0.1f));
  hintLights_ = Node::create();
  hintLights_->setName("hint_lights");
  Node* content = zorva::findChildById<Node>(this, "content");
  (content ? content : this)->addChild(hintLights_);
  for (int id : {pair.first, pair.second}) {
    TileSprite* s = sprite(id);
    Sprite* light = s ? zorva::makeSpriteFromImage("game/pic_light_hint.png") : nullptr;
    if (!light) continue;
    light->setScale(s->getScale());
    // The lights hang under the layout's content node, not the scene, so the cell's world position
    // is converted into their holder's space.
    light->setPosition(hintLights_->convertToNodeSpace(cellCenter(s->cell)));
    light->setOpacity(0);
    hintLights_->addChild(light);
    // One blink takes 0.5 + 0.4 + 0.4 + 0.4 = 1.7 seconds and repeats until removeHintDrawing
    // takes the holder away.
    light->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.5f), FadeIn::create(0.4f),
                                                            DelayTime::create(0.4f), FadeOut::create(0.4f))));
  }
  if (observer_) observer_->onHintShown(pair, path);
}

void GameScene::onHintCleared() {
  stopHints();
  removeHintDrawing();
  // The player's selected tile keeps its face up, as does a matched one; the other uncovered
  // secrets are turned down again. Without a model -1 is used, which fits no tile.
  const int selected = play_ ? play_->selected() : -1;
  for (size_t id = 0; id < sprites_.size(); ++id)
    if (TileSprite* s = sprites_[id]; s && s->isSecretShown() && static_cast<int>(id) != selected && !s->matched)
      s->flipSecret(false);
  if (observer_) observer_->onHintCleared();
}

// ---- Wand

void GameScene::onWandPair(const TilePair& pair, float wait) {
  TileSprite* bombTile = sprite(pair.first);
  TileSprite* partner = sprite(pair.second);
  removeHintDrawing();
  if (bombTile) bombTile->removeSecret();
  if (partner) partner->flipSecret(true);
  Sounds::playEffect(Sounds::kWand);
  if (bombTile) showWandLight(bombTile, true);
  if (partner) showWandLight(partner, false);
  // After the last pair's wait (a key scheduled again takes the new delay).
  scheduleOnce([](float) { Sounds::playEffect(Sounds::kBombDisappear); }, wait + 0.5f, "play_bomb_dismiss_sound");
  syncShield();
  if (observer_) observer_->onWandPair(pair, wait);
}

void GameScene::showWandLight(TileSprite* tile, bool isBombTile) {
  if (!wandButton_) return;
  const Vec2 s = worldOf(wandButton_);
  const Vec2 e = worldOf(tile);
  const float dx = e.x - s.x;
  Sprite* light = zorva::makeSpriteFromImage("game/img_right.png");
  if (!light) return;
  // Turns the slope into degrees. With dx and dy both 100, m is about 45 and so is the rotation. A
  // dx within 5 either way counts as straight up, which also keeps the division away from zero.
  const float m = (dx >= -5 && dx <= 5) ? 90.f : std::atan((e.y - s.y) / dx) * 180.f / 3.14f;
  light->setRotation(90.f - m);
  light->setPosition(convertToNodeSpace(s));
  addChild(light, 1000);
  const Vec2 from = convertToNodeSpace(s), to = convertToNodeSpace(e);
  // Bends the flight sideways by a fifth of the horizontal distance: a tile 200 to the right moves
  // the control point 40 further right, and one straight above gives a straight line.
  const Vec2 control = (from + to) / 2.f + Vec2{dx / 5, 0};
  // The trails are children of the light, so they travel with it, drawn behind it, and go when it
  // is removed.
  auto* trails = CallFunc::create([light] {
    for (const char* file : {"particle/particle_trailing.plist", "particle/light_tailing.plist"}) {
      ParticleSystem* p = ParticleSystem::create(file);
      if (!p) continue;
      p->setDuration(1.0f);
      p->setAutoRemoveOnFinish(true);
      const Size size = light->getContentSize();
      p->setPosition(size.width / 2, size.height / 2);
      light->addChild(p, -1);
    }
  });
  // The burst comes about 0.7 seconds later, when the tile may already have left the board. This
  // reference keeps it alive until the action is done.
  engine::RefPtr<TileSprite> target = tile;
  light->runAction(Sequence::create(
      DelayTime::create(0.1f),
      Spawn::create(Sequence::create(DelayTime::create(0.05f), trails),
                    EaseQuadOut::create(BezierTo::create(0.5f, BezierConfig{control, control, to}))),
      DelayTime::create(0.1f), CallFunc::create([this, target, isBombTile] { showWandDismissAnims(target.get(), isBombTile); }),
      FadeOut::create(0.3f), RemoveSelf::create(true)));
}

void GameScene::showWandDismissAnims(TileSprite* tile, bool isBombTile) {
  if (!tile) return;
  const Vec2 at = convertToNodeSpace(worldOf(tile));
  const float s = tile->getScale();
  // One holder carries the bomb, the flash and the particles, so a single removal at the end
  // clears whatever is left of them.
  Node* holder = Node::create();
  addChild(holder, 200);
  if (isBombTile)
    if (Sprite* bomb = zorva::makeSpriteFromImage("game/cube_bomb.png")) {
      bomb->setPosition(at);
      bomb->setScale(0.8f * s);
      holder->addChild(bomb);
      // Hidden at once, the bomb fades in after 0.2 seconds, swells and shrinks to nothing, 0.85
      // seconds in all. That is inside the holder's shortest life of about a second.
      bomb->runAction(Sequence::create(FadeOut::create(0), DelayTime::create(0.2f), FadeIn::create(0.2f),
                                       ScaleTo::create(0.15f, s), DelayTime::create(0.1f), ScaleTo::create(0.2f, 0),
                                       RemoveSelf::create(true)));
    }
  if (Sprite* light = zorva::makeSpriteFromImage("game/merge0/merge_light.png")) {
    light->setPosition(at);
    light->setScale(0.8f);
    holder->addChild(light);
    light->runAction(Sequence::create(Spawn::create(ScaleTo::create(0.35f, 3 * s), FadeOut::create(0.35f)),
                                      RemoveSelf::create(true)));
  }
  float last = 1.0f;
  if (auto* p = dynamic_cast<ParticleSystem*>(zorva::ZorvaCache::getParticle("particle/merge_particle_0.plist"))) {
    p->setAutoRemoveOnFinish(true);
    p->setPosition(at);
    holder->addChild(p);
    // The holder must outlast the last particle. With a duration of 0.1, a life of 1 and a
    // variation of 0.3 that is 1.4 seconds, and a negative duration counts as 0.
    last = std::max(last, std::max(p->getDuration(), 0.f) + p->getLife() + p->getLifeVar());
  }
  holder->runAction(Sequence::create(DelayTime::create(last + 0.05f), RemoveSelf::create(true)));
}

void GameScene::onWandTip() {
  showWandTips();
  if (observer_) observer_->onWandTip();
}

void GameScene::showWandTips() {
  if (!wandButton_) return;
  // A second tip replaces the first, so bubbles do not pile up over the button.
  if (Node* old = getChildByName("bg_tips")) old->removeFromParent();
  Label* label = zorva::makeBoldLabel(nullptr, zorva::L_STR("WAND_TIPS"), 28, {65, 21, 10, 255});
  NineSliceSprite* bubble = zorva::makeNineSliceFromImage("common/tips_bubble.png", Rect{70, 50, 5, 5});
  if (!label || !bubble) return;
  bubble->setAnchorPoint({0, 0});
  bubble->setPosition(convertToNodeSpace(worldOf(wandButton_)) + Vec2{0, 20});
  bubble->setName("bg_tips");
  addChild(bubble, 1000);
  const float w = std::min(label->getContentSize().width * label->getScaleX(), 550.f);
  label->setDimensions(w, 0);
  const float h = label->getContentSize().height * label->getScaleY();
  // Leaves 50 of room in each direction, but never less than 148 by 104: a text 80 wide would ask
  // for 130 and gets 148.
  bubble->setContentSize({std::max(w + 50, 148.f), std::max(h + 50, 104.f)});
  label->setAlignment(TextHAlign::Center);
  bubble->setCascadeOpacityEnabled(true);
  bubble->addChild(label);
  label->setPosition(bubble->getContentSize().width / 2, bubble->getContentSize().height / 2 + 15);
  // The bubble is hidden first, so it does not flash before fading in; it removes itself after 1.4
  // seconds.
  bubble->runAction(Sequence::create(FadeOut::create(0), FadeIn::create(0.1f), DelayTime::create(1.2f),
                                     FadeOut::create(0.1f), RemoveSelf::create(true)));
}

void GameScene::onWandPointer() {
  showWandTipsAnims();
  if (observer_) observer_->onWandPointer();
}

void GameScene::showWandTipsAnims() {
  Sprite* icon = wandButton_ ? wandButton_->getIcon() : nullptr;
  if (!icon) return;
  // Builds new actions on each call, because one action object cannot serve at several places in a
  // sequence. The rise and the fall are equal, so a finished hop ends where it began.
  auto hop = [] {
    return Sequence::create(EaseQuadOut::create(MoveBy::create(0.2f, {0, 30})),
                            EaseQuadIn::create(MoveBy::create(0.2f, {0, -30})));
  };
  // Two hops of 0.4 seconds and a rest of 0.8 make 1.6; the icon does this twice, 3.2 seconds in
  // all, unless pressTool stops it.
  auto once = [&] { return Sequence::create(hop(), hop(), DelayTime::create(0.8f)); };
  icon->runAction(Sequence::create(once(), once()));
}

// The button may be missing from the layout; maskTool checks for that, and the observer is told
// either way.
void GameScene::onWandMasked() {
  maskTool(wandButton_);
  if (observer_) observer_->onWandMasked();
}
