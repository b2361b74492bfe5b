// The board scene's part of the mini event: the event tiles marked at the board's entry and the
// icons that fly from matched event tiles into the event counter on the top bar.
#include <cstdio>

#include "app/sounds.h"
#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/render/color_layer.h"
#include "engine/render/sprite.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "framework/services/util/nodes.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/text/label_factory.h"
#include "game/play/game_scene.h"
#include "game/play/mini_event_tiles.h"
#include "game/play/tile_sprite.h"

using namespace engine;

// The model marks the tiles first; the icons are show only and are made afterwards, one for each
// marked tile. The total kept in the state is the length of the marked list, not the number asked
// for, so the two may differ without upsetting it.
void GameScene::showMiniEventTileInitAnim() {
  const int n = MiniEvent::calculateEventTileCount(state_->getTotalTileCount());
  const std::vector<int> marked = minievent::markEventTiles(play_->board(), n, rng_);
  state_->setTotalEventTileCount(static_cast<int>(marked.size()));

  const Size visible = Director::getInstance()->getVisibleSize();
  if (auto* shade = ColorLayer::create(Color4B(0, 0, 0, 0))) {
    addChild(shade, 500);
    // The shade lasts 0.3 + 0.4 + 0.3 = 1 second and lies at z 500, under the icons at 600.
    shade->runAction(Sequence::create(FadeTo::create(0.3f, 136), DelayTime::create(0.4f), FadeOut::create(0.3f),
                                      RemoveSelf::create(true)));
  }
  const std::vector<int> grid = play_->board().tilesInGridOrder();
  const TileSprite* first = grid.empty() ? nullptr : sprite(grid.front());
  // Icons land at the base scale of the first tile in grid order. On an empty board it is 0, and
  // nothing is marked to fly.
  const float s = first ? first->baseScale : 0;
  if (miniEvent_) Sounds::playEffect(miniEvent_->getSoundEffect(MiniEvent::kSoundDoneShow));
  for (int id : marked) {
    Sprite* icon = zorva::makeSpriteFromImage(minievent::kTileIcon);
    if (!icon) continue;
    icon->setPosition(visible.width / 2, visible.height / 2);
    icon->setScale(0);
    addChild(icon, 600);
    // Each icon draws its own flight time, so they do not land in step. Shrinking and moving share
    // that time and end together, 0.9 to 1.05 seconds after the start.
    const float u = rng_.between(0.35f, 0.5f);
    const Vec2 cell = Vec2(metrics_.getCellCenter(play_->board().tile(id).cell).x,
                           metrics_.getCellCenter(play_->board().tile(id).cell).y);
    icon->runAction(Sequence::create(ScaleTo::create(0.2f, 1.2f), ScaleTo::create(0.05f, 1.0f), DelayTime::create(0.3f),
                                     Spawn::create(ScaleTo::create(u, s), EaseCubicIn::create(MoveTo::create(u, cell))),
                                     DelayTime::create(0.1f), FadeOut::create(0.1f), RemoveSelf::create(true)));
  }
}

// Built once and left invisible; the first icon's flight fades it in. Later calls return at once,
// so it may be called before each flight.
void GameScene::createEventHud() {
  if (eventHud_) return;
  Node* level = zorva::findChildById<Node>(this, "level");
  Node* parent = level ? level : this;
  eventHud_ = Node::create();
  const Size size = parent->getContentSize();
  eventHud_->setPosition(size.width / 2, size.height / 2);
  // Without the cascade, fading the holder would not fade the icon and the label under it.
  eventHud_->setCascadeOpacityEnabled(true);
  eventHud_->setOpacity(0);
  parent->addChild(eventHud_);
  if (Sprite* icon = zorva::makeSpriteFromImage(minievent::kTileIcon)) {
    icon->setScale(0.6f);
    eventHud_->addChild(icon);
  }
  if (Label* label = zorva::makeBoldLabel(eventHud_, "1/1", 42, Color4B::WHITE)) {
    label->setTextColor({255, 229, 201, 255});
    label->enableOutline({88, 44, 17, 255}, 2);
    label->setPosition(0, -35);
    label->setName("event_progress_label");
  }
  updateEventHudLabel();
}

// Finds the label by the name createEventHud gave it and writes the state's current counts, so it
// has to run after collectMiniEventTile to show the new number.
void GameScene::updateEventHudLabel() {
  if (!eventHud_) return;
  auto* label = dynamic_cast<Label*>(eventHud_->getChildByName("event_progress_label"));
  if (!label) return;
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", state_->miniEventTiles, state_->totalEventTiles);
  label->setString(text);
}

void GameScene::showMiniEventTileGetAnim(const Vec2& from) {
  if (!miniEvent_ || !isOnMiniEvent()) return;
  createEventHud();
  Sprite* icon = zorva::makeSpriteFromImage(minievent::kTileIcon);
  if (!icon) {
    // Without its art the tile still counts.
    state_->collectMiniEventTile(1);
    updateEventHudLabel();
    return;
  }
  icon->setPosition(from);
  icon->setScale(0);
  addChild(icon, 600);
  const std::vector<int> grid = play_->board().tilesInGridOrder();
  const TileSprite* first = grid.empty() ? nullptr : sprite(grid.front());
  const float s = first ? first->baseScale : 0;
  const Vec2 end = eventHud_->convertToWorldSpace(Vec2(0, 0));
  // The curve bends through a point off the midpoint: from (100, 200) to (300, 800) the midpoint
  // is (200, 500) and the bend point (250, 450).
  BezierConfig path{from, (end + from) / 2.f + Vec2(50, -50), end};
  const float flight = 0.3f + rng_.between(0.1f, 0.3f);
  // Counts the icon from its launch until its arrival bump is over, so the closing step below can
  // tell whether another one is still on its way.
  ++eventFlights_;
  Node* hud = eventHud_;
  icon->runAction(Sequence::create(
      ScaleTo::create(0.3f, 1.25f * s), ScaleTo::create(0.15f, s), CallFunc::create([this, hud] {
        updateEventHudLabel();
        // A fade-out left by an earlier icon carries tag 1; it is stopped here, or it would work
        // against the fade-in.
        hud->stopActionByTag(1);
        hud->runAction(FadeIn::create(0.2f));
      }),
      EaseSineOut::create(BezierTo::create(flight, path)), FadeOut::create(0), CallFunc::create([this, hud] {
        if (miniEvent_) Sounds::playEffect(miniEvent_->getSoundEffect(MiniEvent::kSoundDoneCollect));
        state_->collectMiniEventTile(1);
        // The new number appears when the counter is at its smallest. The bump takes 0.2 seconds,
        // well inside the 2 second wait, so this icon has left eventFlights_ before its own check.
        hud->runAction(Sequence::create(ScaleTo::create(0.1f, 0.8f), CallFunc::create([this] { updateEventHudLabel(); }),
                                        ScaleTo::create(0.1f, 1.0f), CallFunc::create([this] { --eventFlights_; })));
      }),
      DelayTime::create(2.f), CallFunc::create([this, hud] {
        // A later icon makes this check itself. If one starts 2.5 seconds after the first, the
        // first check, at about 3 seconds, finds it flying and leaves the counter up.
        if (eventFlights_ > 0) return;
        auto* fade = FadeOut::create(0.2f);
        fade->setTag(1);
        hud->runAction(fade);
      }),
      RemoveSelf::create(true)));
}
