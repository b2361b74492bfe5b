// The flip scene's own effects: the combo words and the stars that fly from a matched pair to
// the score bar. The effects it shares with the board scene are in game/play/level_effects.h.
#include <algorithm>
#include <array>

#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/random.h"
#include "engine/render/sprite.h"
#include "engine/scene/director.h"
#include "framework/services/util/nodes.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/widgets/spine_animation.h"
#include "game/modes/flip_game_scene.h"
#include "game/play/level_effects.h"

using namespace engine;

namespace {

// The words of a combo's second, third, fourth and every later match.
constexpr std::array<const char*, 4> kComboWords = {"good", "great", "excellent", "unbelievable"};
// The most stars one tile sends.
constexpr int kMostStars = 6;

}  // namespace

// Prepares the combo words once, fully transparent and in front of the play layers, so that
// showComboAnims has only to pick a word and fade it in and out.
void FlipGameScene::createComboAnimation() {
  comboAnimation_ = zorva::make<zorva::SpineAnimation>(nullptr, std::string("spine/flip_combo.json"),
                                                        std::string("spine/flip_combo.atlas"));
  if (!comboAnimation_) return;  // logged by the loader; matches then show no words
  comboAnimation_->setContentSize({200, 40});
  float y = Director::getInstance()->getVisibleSize().height / 2;
  // The height follows the score bar's holder, taken in world space because the holder sits inside
  // a layout node. The words go 50 below it, or 50 below mid-screen when the layout has no such
  // node.
  if (Node* holder = zorva::findChildById<Node>(this, "bg_progress_timer"))
    y = (holder->getParent() ? holder->getParent()->convertToWorldSpace(holder->getPosition()) : holder->getPosition()).y;
  comboAnimation_->setPosition(Director::getInstance()->getVisibleSize().width / 2, y - 50);
  comboAnimation_->setCascadeOpacityEnabled(true);
  comboAnimation_->setOpacity(0);
  addChild(comboAnimation_, 1000);
}

// Picks the word by the matches already in the combo: 1 gives "good", 2 "great", 3 "excellent",
// and 4 or more stay on "unbelievable".
void FlipGameScene::showComboAnims(int comboBefore) {
  if (comboBefore <= 0 || !comboAnimation_) return;
  // A quick match can come while the last word is still up. Its old fade-out would otherwise hide
  // the new word early.
  comboAnimation_->stopAllActions();
  const std::string word = kComboWords[static_cast<size_t>(std::min(comboBefore - 1, 3))];
  comboAnimation_->setAnimation(1, word, false);
  comboAnimation_->runAction(
      Sequence::create(FadeIn::create(0.02f), DelayTime::create(1.8f), FadeOut::create(0.2f)));
}

// The number of lit stars is also the index of the next unlit marker: with 1 lit the answer is
// stars_[1]. With 3 lit the clamp keeps it on stars_[2].
Vec2 FlipGameScene::getFirstOffStarPos() const {
  const int lit = play_ ? play_->starsShown() : 0;
  Sprite* marker = stars_[static_cast<size_t>(std::clamp(lit, 0, 2))];
  if (!marker) return {};
  Size size = marker->getContentSize();
  if (size.width == 0 && size.height == 0) size = Director::getInstance()->getVisibleSize();
  return convertToNodeSpace(marker->convertToWorldSpace({size.width / 2, size.height / 2}));
}

void FlipGameScene::drawStars(int first, int second, int combo) {
  Node* box = Node::create();
  box->setName("flying_stars");
  addChild(box, 510);
  // The target is fixed here for the whole burst, while the landing glow asks again on arrival. If
  // a star lights during the flight, the glow moves on to the next marker.
  const Vec2 target = getFirstOffStarPos();
  // A combo of 2 sends 3 stars from each tile, six in all; from 5 upwards the cap holds it at 6
  // per tile.
  const int perTile = std::min(combo + 1, kMostStars);
  for (int cell : {first, second}) {
    const IVec2 c = cellOf(cell);
    const CellPoint centre = metrics_.getCellCenter(c);
    for (int i = 0; i < perTile; ++i) {
      Sprite* star = zorva::makeSpriteFromImage("game/pic_star_on.png");
      if (!star) continue;
      star->setPosition(centre.x + random::between(-10.f, 10.f), centre.y + random::between(-10.f, 10.f));
      star->setCascadeOpacityEnabled(true);
      star->setScale(0.3f);
      star->setOpacity(0);
      box->addChild(star);
      // Stars from the upper half leave one after another; the others all at once.
      const float x = c.y > state_->rows / 2 ? 0.3f + 0.1f * static_cast<float>(i) + 0.1f * random::rand01()
                                             : 0.5f + 0.1f * random::rand01();
      // The first star drifts about 0 to 100 right and 20 to 80 down. Each later one is shifted 10
      // further right and up, which fans the burst out before it gathers.
      const Vec2 spread{static_cast<float>(random::between(-50, 50) + 10 * i + 50),
                        static_cast<float>(random::between(-30, 30) + 10 * i - 50)};
      // A star pops up and drifts for 0.35 s, then flies for x seconds. Its trail starts after a
      // fifth of the flight and is given the remaining 0.8 x. On landing it turns invisible and
      // stays 2 s more before it is removed.
      star->runAction(Sequence::create(
          Spawn::create(Sequence::create(ScaleTo::create(0.15f, 0.9f), ScaleTo::create(0.15f, 1.f)),
                        FadeIn::create(0.05f), EaseQuadOut::create(MoveBy::create(0.35f, spread))),
          Spawn::create(EaseQuadIn::create(MoveTo::create(x, target)),
                        Sequence::create(DelayTime::create(0.2f * x),
                                         CallFunc::create([star, x] { leveleffects::showStarTrail(star, 0.8f * x); }))),
          CallFunc::create([this] { leveleffects::showLandingGlow(this, getFirstOffStarPos()); }), FadeOut::create(0),
          DelayTime::create(2.f), RemoveSelf::create(true)));
    }
  }
  // The box must outlast its slowest star: 0.35 s of drift, at most 0.9 s of flight and the 2 s
  // wait make 3.25 s, so 4 s leaves room.
  box->runAction(Sequence::create(DelayTime::create(4.f), RemoveSelf::create(true)));
}
