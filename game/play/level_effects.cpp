/*
 * Builds each effect as a chain of engine actions on nodes of the scene and then lets go: the
 * functions return at once, and the delays inside the chains time the rest. Short-lived nodes end
 * their chain with RemoveSelf or, as most of the particle systems do, take themselves away when
 * they finish. Bursts, glows and star sparks come from pools that static locals fill on first use.
 * A missing image, particle system or bar only leaves out its own part of the show. The win's
 * delays count from the call, so effects meant to run in step have to be started in the same
 * frame.
 */
#include "game/play/level_effects.h"

#include <algorithm>
#include <cmath>

#include "app/sounds.h"
#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/util/nodes.h"
#include "framework/services/util/screen.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/pool/node_pool.h"
#include "framework/ui/text/label_factory.h"
#include "game/play/game_timer.h"
#include "game/play/level_play.h"

using namespace engine;

namespace leveleffects {
namespace {

// The spark a lit star gives off at the win.
constexpr const char* kStarSpark = "particle/star_end_spark.plist";
constexpr const char* kStarMoveLight = "particle/game_star_move_light.plist";
constexpr const char* kMergeLight1 = "particle/merge_light_1.plist";
constexpr const char* kMergeLight2 = "particle/merge_light_2.plist";
constexpr const char* kBonusMergeLight = "particle/merge_light.plist";

// The effects shown a fixed number at a time (a burst per matched tile, one glow where a flight
// of stars lands, the win's glow) come from pools filled once, for as many as show together at a
// human pace, so that no level grows them and every level ends with the same nodes alive. The
// trails of the stars, one per star in flight, are made anew and go with their systems.
void fillEffectPools() {
  static const bool filled = [] {
    // A match puts one system of its set on each of its two tiles, so two of a burst file are in
    // use together.
    for (const char* file : {kMergeLight1, kMergeLight2, "particle/merge_particle_0.plist",
                             "particle/merge_particle_1.plist", "particle/merge_particle_2.plist"})
      zorva::ZorvaCache::preloadParticle(file, 2);
    zorva::ZorvaCache::preloadParticle(kBonusMergeLight, 1);
    return true;
  }();
  (void)filled;
}

// When the last particle of a system that emits for its duration has died.
float finishTime(const ParticleSystem* p) { return std::max(p->getDuration(), 0.f) + p->getLife() + p->getLifeVar(); }

// A bonus star's way from the time bar: the flight, its landing with the star sound and a bump
// of the score bar, and the star's removal.
FiniteTimeAction* flight(Node* scene, const Vec2& target) {
  // Runs after the star has landed and looks the score bar up only then; without a bar of that
  // name the sound still plays.
  auto* land = CallFunc::create([scene] {
    Sounds::playEffect(Sounds::kGameStar);
    if (Node* bg = zorva::findChildById<Node>(scene, "progress_star_bg"))
      bg->runAction(Sequence::create(ScaleTo::create(0.05f, 0.88f), ScaleTo::create(0.045f, 1.f)));
  });
  // EaseBackIn draws the star back a little before it shoots off. FadeOut of 0 s hides it on
  // arrival and the 0.1 s wait puts sound and bump just after, so the whole flight takes 0.9 s.
  return Sequence::create(EaseBackIn::create(MoveTo::create(0.8f, target)), FadeOut::create(0), DelayTime::create(0.1f),
                          land, RemoveSelf::create(true));
}

}  // namespace

ParticleSystem* pooledParticle(const std::string& file) {
  fillEffectPools();
  // The cast gives null for a node of another type as well as for no node, so callers test the
  // result.
  auto* p = dynamic_cast<ParticleSystem*>(zorva::ZorvaCache::getParticle(file));
  // Set on each taking, because showBonusGlow turns the flag off on the system it gets.
  if (p) p->setAutoRemoveOnFinish(true);
  return p;
}

void slideBarsIn(Node* top, Node* bottom) {
  const Rect safe = zorva::getSafeAreaRect();
  const Size visible = Director::getInstance()->getVisibleSize();
  // Both distances grow with the screen's insets. With a visible height of 1280 and a safe area
  // ending at 1240, the top bar starts 1280 - 1240 + 120 = 160 above its place.
  const float topOffset = visible.height - safe.maxY() + 120;
  const float bottomOffset = safe.minY() + 300;
  auto slide = [](Node* bar, float dy) {
    if (!bar) return;
    // The bar's present position is where it will end: it is shifted away by dy and MoveBy brings
    // it back by the same dy. The bars must therefore be at rest in their final place when this is
    // called.
    bar->setPositionY(bar->getPosition().y - dy);
    bar->runAction(Sequence::create(DelayTime::create(0), Show::create(),
                                    EaseCubicOut::create(MoveBy::create(0.3f, {0, dy}))));
  };
  slide(top, -topOffset);
  slide(bottom, bottomOffset);
}

// The number picks both the image folder and the particle file, so a further set needs both of
// these and an entry in fillEffectPools.
int burstSet(int comboBefore) { return comboBefore <= 0 ? 0 : (comboBefore <= 2 ? 1 : 2); }

void showMatchBurst(Node* scene, int set, const std::vector<Vec2>& at, float tileScale) {
  if (!scene) return;
  // The container stays at the scene's origin, so scene positions serve unchanged as positions
  // inside it.
  Node* box = Node::create();
  scene->addChild(box, 400);
  const float s = tileScale;
  const std::string dir = "game/merge" + std::to_string(set) + "/";
  // The lights take 0.35 s; a particle system that runs longer raises this. One that emits for 0.1
  // s with a life of 0.5 + 0.2 s gives 0.8, and the container leaves at 0.85 s.
  float last = 0.35f;
  for (const Vec2& p : at) {
    if (Sprite* bg = zorva::makeSpriteFromImage(dir + "merge_bg.png")) {
      bg->setPosition(p);
      bg->setScale(s);
      box->addChild(bg);
      bg->runAction(Sequence::create(Spawn::create(ScaleTo::create(0.35f, 1.5f * s), FadeOut::create(0.35f)),
                                     RemoveSelf::create(true)));
    }
    if (Sprite* light = zorva::makeSpriteFromImage(dir + "merge_light.png")) {
      light->setPosition(p);
      light->setScale(0.8f * s);
      box->addChild(light);
      light->runAction(Sequence::create(Spawn::create(ScaleTo::create(0.35f, 3.f * s), FadeOut::create(0.35f)),
                                        RemoveSelf::create(true)));
    }
    if (ParticleSystem* ps = pooledParticle("particle/merge_particle_" + std::to_string(set) + ".plist")) {
      ps->setPosition(p);
      box->addChild(ps);
      last = std::max(last, finishTime(ps));
    }
  }
  // The container outlives its lights and its bursts.
  box->runAction(Sequence::create(DelayTime::create(last + 0.05f), RemoveSelf::create(true)));
}

void showStarTrail(Node* star, float duration) {
  if (!star) return;
  ParticleSystem* p = ParticleSystem::create(kStarMoveLight);
  if (!p) return;
  p->setAutoRemoveOnFinish(true);
  Size size = star->getContentSize();
  // A star node without a size of its own gets the light at half the visible area instead.
  if (size.width == 0 && size.height == 0) size = Director::getInstance()->getVisibleSize();
  p->setPosition(size.width / 2, size.height / 2);
  // This ends only the emission: particles already out live on and the system leaves after the
  // last. As a child of the star it goes earlier if the star is removed first.
  p->setDuration(duration);
  star->addChild(p);
}

float showLandingGlow(Node* scene, const Vec2& at) {
  float first = 0;
  if (!scene) return first;
  for (const char* file : {kMergeLight1, kMergeLight2})
    if (ParticleSystem* p = pooledParticle(file)) {
      // Comparing the pointers is enough, since the list holds copies of these same constants. The
      // second system's life is not reported, and without the first the answer stays 0.
      if (file == kMergeLight1) first = p->getLife();
      p->setPosition(at);
      scene->addChild(p);
    }
  return first;
}

void showBonusStars(Node* scene, GameTimer* timer, float timeLeft, int time, const std::function<Vec2()>& target,
                    TargetTaken taken) {
  // A count of 0 also covers a time of 0 or less, which keeps the division below from dividing by
  // zero.
  const int count = LevelPlay::flyingStarCount(timeLeft, time);
  if (count == 0 || !timer || !scene) return;
  Node* box = Node::create();
  box->setName("bonus_stars");
  scene->addChild(box, 510);
  if (Node* bg = zorva::findChildById<Node>(scene, "progress_star_bg")) zorva::enableCascadeOpacityRecursively(bg);
  // With 45.7 of 90 s left this is 45 / 90 = 0.5, and the stars leave at shares 0.5, 0.42, 0.34
  // and so on down to 0.02: seven stars.
  const float r = std::floor(timeLeft) / static_cast<float>(time);
  float f = std::min(r, 1.f);
  float w = 0.3f;
  for (int i = 0; i < count; ++i) {
    Sprite* star = zorva::makeSpriteFromImage("game/pic_star_on.png");
    if (!star) break;
    star->setVisible(false);
    box->addChild(star);
    const float share = f;
    // The place is worked out as the star leaves, through world space, so a bar that has moved
    // since the call still gives the right spot.
    auto* place = CallFunc::create([scene, timer, star, share] {
      const Vec2 local{timer->getContentSize().width * share, timer->getContentSize().height / 2};
      star->setPosition(scene->convertToNodeSpace(timer->convertToWorldSpace(local)));
    });
    // Either target() is asked here, before any star moves, or the star asks in its own step. That
    // step runs after this function has returned, so it keeps its own copy of target.
    FiniteTimeAction* fly = taken == TargetTaken::kAtStart
                                ? flight(scene, target())
                                : CallFunc::create([scene, star, target] { star->runAction(flight(scene, target())); });
    star->runAction(Sequence::create(DelayTime::create(w + 1.0f), place, Show::create(), fly));
    // The same mixed float and double step as in LevelPlay::flyingStarCount; different rounding
    // could leave the last star with a share of zero or less.
    f = static_cast<float>(static_cast<double>(f) - 0.08);
    w += 0.085f;
  }
  // Outlives the last star: with seven stars it leaves at 1.81 s and is gone at 2.71 s, while the
  // container goes at 0.895 + 2.5 = 3.395 s.
  box->runAction(Sequence::create(DelayTime::create(w + 2.5f), RemoveSelf::create(true)));
}

void showBonusGlow(Node* scene, const Vec2& at) {
  if (!scene) return;
  ParticleSystem* p = pooledParticle(kBonusMergeLight);
  if (!p) return;
  p->setAutoRemoveOnFinish(false);  // it emits for good and leaves on its own schedule
  p->setName("bonus_merge_light");
  p->setPosition(at);
  p->setVisible(false);
  p->setDuration(ParticleSystem::kDurationInfinity);
  scene->addChild(p);
  p->runAction(Sequence::create(DelayTime::create(2.1f), Show::create(), DelayTime::create(0.6f), RemoveSelf::create(true)));
}

void showStarLights(const std::array<Sprite*, 3>& markers, int lit) {
  // The pool is filled for three sparks at the first win, so a later win with more stars lit
  // does not grow it and every level ends with the same nodes alive.
  static const bool pooled = (zorva::ZorvaCache::preloadParticle(kStarSpark, 3), true);
  (void)pooled;
  // A lit count above 3 is cut to three. A missing marker still uses up its place: with lit 2 and
  // no first marker, only the second lights.
  for (int i = 0; i < 3 && i < lit; ++i) {
    Sprite* marker = markers[static_cast<size_t>(i)];
    if (!marker) continue;
    Sprite* light = zorva::makeSpriteFromImage("game/pic_star_light.png");
    if (!light) continue;
    const Vec2 centre{marker->getContentSize().width / 2, marker->getContentSize().height / 2};
    light->setName("star_light");
    light->setPosition(centre);
    light->setOpacity(0);
    marker->addChild(light);
    // The spark hangs on the marker and not on the light, because the light is removed 0.1 s later
    // and would take the spark with it.
    auto* spark = CallFunc::create([marker, centre] {
      auto* p = dynamic_cast<ParticleSystem*>(zorva::ZorvaCache::getParticle(kStarSpark));
      if (!p) return;
      p->setPosition(centre);
      p->setAutoRemoveOnFinish(true);
      marker->addChild(p);
    });
    light->runAction(Sequence::create(FadeIn::create(0.2f), spark, FadeOut::create(0.1f), RemoveSelf::create(true)));
  }
}

void showLevelCompleteTitle(Node* scene, const std::function<void()>& atShow) {
  if (!scene) return;
  Label* banner = zorva::makeBoldLabel(scene, zorva::L_STR("LEVEL COMPLETE"), 70, Color4B::WHITE);
  if (!banner) return;
  banner->setName("level_complete");
  const Size visible = Director::getInstance()->getVisibleSize();
  banner->setPosition(visible.width / 2, visible.height / 2 + 40);
  banner->setTextColor({226, 188, 155, 255});
  banner->enableOutline({76, 39, 13, 255}, 3);
  banner->enableShadow({0, 0, 0, 15}, {0, -6}, 0);
  banner->setOpacity(0);
  const float width = banner->getContentSize().width;
  // Only a title wider than 700 is shrunk: a width of 1000 gives a scale of 0.7, a width of 500
  // stays as it is.
  if (width > 0 && 700.f / width < 1) banner->setScale(700.f / width);
  banner->runAction(Sequence::create(DelayTime::create(1.3f), CallFunc::create([atShow] {
                                       if (atShow) atShow();
                                       Sounds::playEffect(Sounds::kWin);
                                     }),
                                     FadeIn::create(0.2f), DelayTime::create(1.6f), FadeOut::create(0.1f)));
}

}  // namespace leveleffects
