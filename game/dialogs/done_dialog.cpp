/*
 * Runs the result card from the moment it is created until the next level starts. init reads and
 * pays the result before the base class builds the content, because makeContent and the animations
 * read result_, puzzle and unlockNewWorld. After that the dialog is one timed chain: coin and
 * stars, the spin bar, the spin wheel if the bar fills, the jigsaw page, then the continue button
 * or the mini event's tiles. The steps hand over through spinAnimEnd, pageSlideTime and
 * coinAnimEnd, so the method that sets one of these must run before the method that reads it.
 * touchBlocker lies over the card meanwhile, and a path that ends the chain has to remove it and
 * leave the player a way on.
 */
#include "game/dialogs/done_dialog.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "app/base_game_scene.h"
#include "app/settings.h"
#include "app/sounds.h"
#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/actions/frame_animate.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/render/clipping_node.h"
#include "engine/render/frame_animation.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/render/particle_system.h"
#include "engine/render/progress_timer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/util/nodes.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/pool/node_pool.h"
#include "framework/ui/scene/scene_state.h"
#include "framework/ui/text/label_factory.h"
#include "framework/ui/widgets/bubbles.h"
#include "framework/ui/widgets/progress_widgets.h"
#include "framework/ui/widgets/spine_animation.h"
#include "game/dialogs/done_rv_button.h"
#include "game/play/game_scene.h"
#include "game/play/game_state.h"
#include "game/play/gift_puzzle.h"
#include "game/play/puzzle.h"
#include "game/play/user_data.h"
#include "game/play/mini_event_tiles.h"
#include "game/progression/coin_hud.h"
#include "game/progression/coin_manager.h"
#include "game/progression/jigsaw_scene.h"
#include "game/progression/mini_event.h"
#include "game/dialogs/turntable_dialog.h"
#include "platform/stats.h"

using namespace engine;

namespace {

constexpr const char* kLayout = "layout/done_dialog.xml";
constexpr int kCoinSpriteZ = 20000;

// Firework positions around the frame's centre, taken in turn.
constexpr Vec2 kFireworks[6] = {{-220, 400}, {280, -320}, {220, 460}, {-210, -330}, {30, 510}, {-160, -600}};

// Two ints take at most eleven characters each, so with the slash and the terminator 24 of the 32
// bytes are used at most.
std::string ratio(int a, int b) {
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", a, b);
  return text;
}

// Accepts a null root and then gives null, so callers test only the result, whether the parent or
// the child is absent.
template <class T>
T* child(Node* root, const char* id) {
  return root ? zorva::findChildById<T>(root, id) : nullptr;
}

// The result is in the node's own coordinates, which suits placing a child in its middle;
// worldCentre converts it for use across parents.
Vec2 centreOf(Node* n) {
  const Size s = n->getContentSize();
  return {s.width / 2, s.height / 2};
}

// Where a node's centre is on screen; the middle of the visible area for a node without size.
Vec2 worldCentre(Node* n) {
  if (n->getContentSize().width <= 0 || n->getContentSize().height <= 0) {
    const Size v = Director::getInstance()->getVisibleSize();
    return n->convertToWorldSpace({v.width / 2, v.height / 2});
  }
  return n->convertToWorldSpace(centreOf(n));
}

// The cast gives null when the cache has nothing or returns another kind of node, so each caller
// treats the particle as optional and carries on without it.
ParticleSystem* pooledParticle(const std::string& file) {
  return dynamic_cast<ParticleSystem*>(zorva::ZorvaCache::getParticle(file));
}

}  // namespace

DoneDialog::DoneDialog() = default;
DoneDialog::~DoneDialog() = default;

// The static initialiser chains the preloads with the comma operator, so they run on the first
// call only. The star count is clamped first because it picks star slots, sounds and progress
// steps later. The data step must come before the base init, which leads to makeContent;
// updateInitUI comes last because it needs the finished content, frame and coin counter.
bool DoneDialog::init(int starsWon, GameState* state) {
  // The pools hold what one dialog shows at once, so later results do not grow them.
  static const bool pooled = (zorva::ZorvaCache::preloadParticle("particle/star_collect.plist", 3),
                              zorva::ZorvaCache::preloadParticle("particle/coin_collect_shine.plist", 1),
                              zorva::ZorvaCache::preloadParticle("particle/coin_collect_hud.plist", 1), true);
  (void)pooled;
  stars = std::clamp(starsWon, 0, 3);
  gameState = state;
  initPuzzleDoneData();
  if (!DialogWithHud::init(engine::Size(kWidth, kHeight)) || !content) {
    engine::log("[DoneDialog] the dialog cannot be built from %s", kLayout);
    return false;
  }
  // updateJigsawProgress may replace the scene with the chapter map while this dialog is open, and
  // the card has to live through that change.
  setKeepDuringTransition();
  updateInitUI();
  return true;
}

// The result is read first and paid straight after, and the unlock question is asked only once the
// rewards are in. Keep this order. Everything later in the dialog only displays what was settled
// here, so closing the card early costs the player nothing.
void DoneDialog::initPuzzleDoneData() {
  UserData* user = UserData::shared();
  BaseGameScene* scene = BaseGameScene::getCurrent();
  puzzle = scene ? scene->getPuzzle() : nullptr;
  // Without a current scene there is no puzzle, and the first-finish flag is then false without
  // asking the user data.
  result_ = readDoneResult(stars, user->getTotalStars(), user->getTotalFinished(),
                           puzzle && user->isFirstFinish(puzzle), false);
  payDoneRewards(result_);
  unlockNewWorld = user->needUnlockNewWorld();
}

// A finish that pays a jigsaw piece goes on to the chapter map, so no video is offered there.
bool DoneDialog::needShowRv() const {
  return result_.jigsawProgress != 6 && DoneRvButton::isReady(DoneRvButton::kRvStateDone);
}

// Opens the explanation by itself only for the puzzle with global index 1, on its first finish,
// and only when there is jigsaw progress to explain.
bool DoneDialog::needAutoShowJigsawBubble() const {
  return result_.jigsawProgress > 0 && puzzle && puzzle->getGlobalIndex() == 1 &&
         UserData::shared()->isFirstFinish(puzzle);
}

// The answer is worked out afresh on each call, so it can change while the dialog is open, for
// example when the event ends. Code that acts on it later therefore fetches the event again and
// checks it for null. A finish that earns a piece goes to the chapter map instead and skips the
// event page.
bool DoneDialog::needShowMiniEventDetail() const {
  MiniEvent* event = MiniEventManager::shared()->getActiveEvent();
  return gameState && gameState->miniEventGame && event && event->isOngoing() && !result_.pieceEarned();
}

// A touch that reaches the dialog first closes the jigsaw bubble, then gets the base class's
// normal handling.
bool DoneDialog::onTouchBegan(Touch* touch, Event* event) {
  removeBubbleToast();
  return DialogWithHud::onTouchBegan(touch, event);
}

// The side lines are placed from the label's size, so the text must be set before the size is
// read. A title 200 wide puts them at x = -40 and x = 240 in the label's own coordinates.
void DoneDialog::setLevelTitle(const std::string& text) {
  auto* level = child<Label>(content, "level");
  if (!level) return;
  level->setString(text);
  const Size s = level->getContentSize();
  if (Node* left = child<Node>(level, "level_line_left")) left->setPosition(-40, s.height / 2);
  if (Node* right = child<Node>(level, "level_line_right")) right->setPosition(s.width + 40, s.height / 2);
}

// If the layout cannot be loaded, content stays null and init reports the failure. Otherwise the
// static parts are filled in from the data init has prepared, and the timeline is started at the
// end.
void DoneDialog::makeContent() {
  content = zorva::makeNodeWithXml(nullptr, kLayout, nlohmann::json::object());
  if (!content) return;
  bgOpacity = 255;  // the board disappears behind the result
  Stats::onEvent("Done_dialog_show");

  MiniEvent* event = MiniEventManager::shared()->getActiveEvent();
  if (event && event->isOngoing())
    if (Node* ribbon = child<Node>(content, "ribbon")) {
      const Vec2 c = centreOf(ribbon);
      const std::pair<const char*, float> sides[] = {{"mini_event/img_event_ribbon_left.png", -230.f},
                                                     {"mini_event/img_event_ribbon_right.png", 230.f}};
      for (const auto& [file, dx] : sides)
        if (Sprite* s = zorva::makeSpriteFromImage(file)) {
          s->setPosition(c.x + dx, c.y + 30);
          ribbon->addChild(s, -10);
        }
    }

  const int level = puzzle ? puzzle->getLevel() : 0;
  setLevelTitle(zorva::L_FORMAT("LEVEL %d", {level}));

  // Stays on the card while the progress animations play; updateJigsawProgress or the tile
  // collection takes it off.
  touchBlocker = zorva::make<zorva::ShallowTouches>(content);

  continueButton = child<zorva::FlatButton>(content, "btn_continue");
  if (continueButton) {
    // A new world takes precedence over the level number. When a piece was earned or all worlds
    // are done there is no next level to name, so the layout's own text stays.
    if (unlockNewWorld)
      continueButton->setText(zorva::L_STR("NEW STAGE"));
    else if (!result_.pieceEarned() && !UserData::shared()->isAllWorldsDone())
      continueButton->setText(zorva::L_FORMAT("LEVEL %d", {level + 1}));
    // Hidden, transparent and deaf to touches until showContinueBtn. That method uses the visible
    // flag to tell whether it has already run, so the button has to start invisible.
    continueButton->setVisible(false);
    continueButton->setOpacity(0);
    continueButton->setTouchEnabled(false);
    continueButton->setCallBack([this] { onContinueClick(); });
  }
  if (auto* jigsaw = child<zorva::FlatButton>(content, "jigsaw"))
    jigsaw->setCallBack([this] {
      showJigsawBubble();
      Stats::onEvent("Done_jigsaw_click");
    });

  if (stars == 2) {
    // The two lit stars stand together.
    if (Node* s1 = child<Node>(content, "star_1")) s1->setPositionX(s1->getPositionX() + 55);
    if (Node* s3 = child<Node>(content, "star_3")) s3->setPositionX(s3->getPositionX() - 55);
  }
  initAnimation();
}

// Needs the frame and counter that the base init provides. The position changes are added to the
// current positions, so a second call would shift the card again.
void DoneDialog::updateInitUI() {
  // With 112 coins in the store and 12 of them from this result, the counter starts at 100 and
  // climbs when the first flying coin lands.
  if (coinHud) {
    coinHud->setVisible(false);
    // The coins are in the store already; the counter shows them arriving with the flight.
    if (zorva::ScoreController* number = coinHud->getNumberAnimator())
      number->setScore(CoinManager::shared()->getCoins() - result_.coins());
  }
  if (frame)
    if (Node* close = child<Node>(frame, "btn_close")) close->setVisible(false);
  // The base amount before any star lands; each framePulse adds 3 to this text, so three stars
  // bring it to 12.
  if (auto* amount = child<Label>(content, "coin_amount")) amount->setString("3");
  startBackLights();
  initGiftProgress();
  if (frame) frame->setPositionY(frame->getPositionY() + (needShowRv() ? 97.f : 100.f));
  if (needShowRv() && continueButton) continueButton->setPositionY(continueButton->getPositionY() + 40);
}

// Shows the state before this finish, so the animations have something to fill. The jigsaw count
// already includes this result and is shown one lower: a progress of 3 starts at 200 / 6 = 33
// percent with the label 2/6. The spin progress does not yet include the new stars and is shown as
// it is.
void DoneDialog::initGiftProgress() {
  spinBar = child<ProgressTimer>(this, "spin_progress");
  // The multiplication and division are done in whole numbers before the cast, so 7 of 20 gives
  // 658 / 20 = 32 percent.
  if (spinBar) spinBar->setPercentage(static_cast<float>(result_.spinProgress * 94 / 20));
  if (auto* l = child<Label>(this, "label_spin_progress")) l->setString(ratio(result_.spinProgress, 20));
  if (auto* bar = child<ProgressTimer>(this, "jigsaw_progress"))
    bar->setPercentage(static_cast<float>((result_.jigsawProgress * 100 - 100) / 6));
  if (auto* l = child<Label>(this, "label_jigsaw_progress")) l->setString(ratio(result_.jigsawProgress - 1, 6));
}

// ---- The timeline

void DoneDialog::startBackLights() {
  Node* target = frame ? static_cast<Node*>(frame) : this;
  const Vec2 c = centreOf(target);
  const std::pair<const char*, float> lights[] = {{"back_light1", -360.f}, {"back_light2", 360.f}};
  for (const auto& [id, turn] : lights) {
    Node* light = child<Node>(content, id);
    if (!light) continue;
    zorva::resetParent(light, target);
    light->setLocalZOrder(-10);
    light->setPosition(c.x, c.y + 270);
    light->setOpacity(0);
    light->runAction(RepeatForever::create(RotateBy::create(turn < 0 ? 15.f : 20.f, turn)));
    // Only one of the two lights may start the firework loop, otherwise every round would be fired
    // twice. The loop begins when that light has faded in, after 0.6 seconds, and repeats every
    // 2.75 seconds.
    const bool second = turn > 0;
    light->runAction(Sequence::create(DelayTime::create(0.4f), FadeIn::create(0.2f), CallFunc::create([this, second] {
                                        if (!second) return;
                                        runAction(RepeatForever::create(Sequence::create(
                                            CallFunc::create([this] { showFirework(); }), DelayTime::create(2.75f))));
                                      })));
  }
}

// Fires four bursts, 0.55 seconds apart. fireworkIndex is kept between calls, so the first round
// uses positions 0 to 3 and the next one 4, 5, 0 and 1.
void DoneDialog::showFirework() {
  Node* target = frame ? static_cast<Node*>(frame) : this;
  const Vec2 c = centreOf(target);
  for (int k = 0; k < 4; ++k) {
    auto* burst = dynamic_cast<zorva::SpineAnimation*>(
        zorva::ZorvaCache::getSpineAnimation("spine/firework_skeleton.json", "spine/firework_skeleton.atlas"));
    const Vec2 at = c + kFireworks[fireworkIndex];
    // Advances before the null check, so a burst that could not be made still uses up its position
    // and the sequence stays in step.
    fireworkIndex = (fireworkIndex + 1) % 6;
    if (!burst) continue;
    burst->setPosition(at);
    burst->setScale(engine::random::between(0.6f, 1.0f));
    target->addChild(burst, -20);
    // Leaving its parent when the burst is over frees the node for the pool.
    burst->setOnCompleteCallback([burst](const std::string& name) {
      if (name == "done_firework") burst->removeFromParent();
    });
    // The burst is hidden during its wait, so no still figure shows before its turn. The animation
    // is not looped, because the completion callback is what takes the node off again.
    burst->runAction(Sequence::create(Hide::create(), DelayTime::create(0.55f * static_cast<float>(k)), Show::create(),
                                      CallFunc::create([burst] { burst->setAnimation(1, "done_firework", false); })));
  }
}

// The coin starts at 0.3 seconds and the stars and progress at 0.6. The actions run on content, so
// the callbacks that use this stop together with the card.
void DoneDialog::initAnimation() {
  content->runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] { playCoinAnim(); }),
                                      DelayTime::create(0.3f), CallFunc::create([this] {
                                        if (stars > 0) Sounds::playEffect(Sounds::kDone);
                                        playStarAnim();
                                        playProgressAnim();
                                      })));
}

void DoneDialog::playCoinAnim() {
  Node* coin = child<Node>(content, "bonus_coin");
  if (!coin) return;
  coin->runAction(Sequence::create(ScaleTo::create(0.2f, 1.3f), ScaleTo::create(0.05f, 1.0f), CallFunc::create([coin] {
                                     if (ParticleSystem* p = pooledParticle("particle/coin_collect_shine.plist")) {
                                       p->setPosition(centreOf(coin));
                                       p->setAutoRemoveOnFinish(true);
                                       coin->addChild(p);
                                     }
                                   })));
}

// Dips the frame as a star lands and adds 3 to the coin amount at the lowest point. The amount is
// read from the label when the callback runs, not when the pulse is requested, so overlapping
// pulses add up instead of overwriting each other.
void DoneDialog::framePulse(float wait) {
  Node* target = frame ? static_cast<Node*>(frame) : content;
  auto* countUp = CallFunc::create([this] {
    auto* amount = child<Label>(content, "coin_amount");
    if (!amount) return;
    amount->setString(std::to_string(std::atoi(amount->getString().c_str()) + 3));
    amount->runAction(Sequence::create(ScaleTo::create(0.1f, 1.2f), ScaleTo::create(0.1f, 1.0f)));
  });
  target->runAction(Sequence::create(DelayTime::create(wait), ScaleTo::create(0.04f, 0.9f), countUp,
                                     ScaleTo::create(0.08f, 1.0f)));
}

// Each star starts a quarter of a second after the one before. With no stars the victory sign
// plays instead, and the coin amount keeps its base value because no pulse is sent.
void DoneDialog::playStarAnim() {
  if (stars == 0) {
    showVictoryAnim();
    return;
  }
  const std::vector<int> slots = getStarsNeedShow();
  for (size_t k = 0; k < slots.size(); ++k) {
    const float kf = static_cast<float>(k);
    const std::string n = std::to_string(slots[k]);
    if (Node* star = child<Node>(content, ("star_" + n).c_str())) {
      star->setOpacity(0);
      star->setScale(5);
      // Turned back by 120 degrees here and forward by 120 in the action, so the star ends at the
      // angle the layout gave it.
      star->setRotation(star->getRotation() - 120);
      // The sound follows the order of landing and not the slot number, so two stars play the
      // first two sounds wherever they stand.
      const auto effect = static_cast<Sounds::EffectType>(Sounds::kStar1 + static_cast<int>(k));
      // The frame pulse waits 0.15 seconds, the time the star needs to shrink from 5 to 0.6, so
      // the frame dips as the star hits it. The settling back to full size follows, and then come
      // the particle and the sound.
      star->runAction(Sequence::create(
          DelayTime::create(0.25f * kf), Show::create(),
          Spawn::create(FadeIn::create(0.1f), RotateBy::create(0.15f, 120),
                        Sequence::create(CallFunc::create([this] { framePulse(0.15f); }), ScaleTo::create(0.15f, 0.6f),
                                         ScaleTo::create(0.05f, 1.0f))),
          CallFunc::create([star, effect] {
            if (ParticleSystem* p = pooledParticle("particle/star_collect.plist")) {
              p->setPosition(centreOf(star));
              p->setAutoRemoveOnFinish(true);
              star->addChild(p, 10);
            }
            Sounds::playEffect(effect);
          })));
    }
    // Starts 0.2 seconds after its star, which is when the star has settled: for the second star,
    // 0.25 + 0.2 = 0.45 seconds.
    if (Node* light = child<Node>(content, ("star_light_" + n).c_str()))
      light->runAction(Sequence::create(DelayTime::create(0.25f * kf + 0.2f), Show::create(), ScaleTo::create(0, 0),
                                        Spawn::create(ScaleTo::create(0.3f, 3.0f),
                                                      Sequence::create(DelayTime::create(0.1f), FadeOut::create(0.2f)))));
  }
}

void DoneDialog::showVictoryAnim() {
  Node* victory = child<Node>(content, "victory");
  if (!victory) return;
  Node* target = frame ? static_cast<Node*>(frame) : content;
  victory->runAction(Sequence::create(
      Show::create(), FadeTo::create(0, 0), ScaleTo::create(0, 5),
      Spawn::create(FadeIn::create(0.1f), ScaleTo::create(0.2f, 1.0f)), CallFunc::create([target] {
        target->runAction(Sequence::create(ScaleTo::create(0.1f, 0.9f), ScaleTo::create(0.1f, 1.0f)));
        Sounds::playEffect(Sounds::kVictory);
      })));
}

// Puts the reward and the progress pages inside a clipping window 500 wide. Later steps slide
// pages by 560, more than that width, so a page leaves or enters at the window's edge instead of
// crossing the whole card. This has to be done before any page moves.
void DoneDialog::prepareProgressAnim() {
  auto* stencil = NineSliceSprite::create("common/more_tool_bg.png", Rect(32, 30, 4, 4));
  if (!stencil) return;
  stencil->setContentSize({500, 590});
  auto* clip = ClippingNode::create(stencil);
  if (!clip) return;
  clip->setName("progress_window");
  clip->setPosition(centreOf(content));
  content->addChild(clip);
  for (const char* id : {"reward", "progress_node"})
    if (Node* n = child<Node>(content, id)) zorva::resetParent(n, clip);
  if (result_.jigsawProgress > 0)
    if (Node* bg = child<Node>(clip, "jigsaw_progress_bg")) bg->setVisible(true);
}

// Below 20 the page can change as soon as the spin bar is done. From 20 on this method stops here,
// and onSpinWheelExit continues the chain after the wheel. playChangeProgressAnim must come before
// updateJigsawProgress because it sets the pageSlideTime used in the delay.
void DoneDialog::playProgressAnim() {
  prepareProgressAnim();
  updateSpinProgress(stars);
  if (result_.spinProgress + stars <= 19) {
    playChangeProgressAnim(spinAnimEnd);
    updateJigsawProgress(spinAnimEnd + pageSlideTime);
  }
}

// Fills the bar by count steps and leaves the end time in spinAnimEnd. From 7 with three stars the
// targets are 8, 9 and 10, reached at 0.25, 0.5 and 0.75 seconds; the icon's bounce then adds 0.7,
// so spinAnimEnd is 1.45.
void DoneDialog::updateSpinProgress(int count) {
  float t = 0;
  for (int i = 1; i <= count; ++i) {
    const int p = result_.spinProgress + i;
    // Steps beyond a full bar are left for onSpinWheelExit. From 18 with three stars only 19 and
    // 20 are played here, and the wheel opens at 0.5 + 0.4 = 0.9 seconds.
    if (p > 20) continue;
    t += 0.25f;
    // The actions start together and differ in length; each one's callback writes the count when
    // its own time is up, so the label climbs one by one.
    if (spinBar)
      spinBar->runAction(Sequence::create(ProgressTo::create(t, static_cast<float>(p * 92 / 20)),
                                          CallFunc::create([this, p] {
                                            if (auto* l = child<Label>(this, "label_spin_progress"))
                                              l->setString(ratio(p, 20));
                                          })));
  }
  if (stars > 0 && result_.spinProgress + stars <= 19) {
    if (Node* spin = child<Node>(content, "spin"))
      spin->runAction(Sequence::create(DelayTime::create(t + 0.2f), ScaleTo::create(0.15f, 1.2f),
                                       ScaleTo::create(0.15f, 0.9f), ScaleTo::create(0.15f, 1.0f)));
    t += 0.7f;
  }
  // onSpinWheelExit sets the progress to 0 before calling this method again, so with at most three
  // stars the wheel cannot be scheduled a second time.
  if (stars > 0 && result_.spinProgress + stars >= 20 && !isScheduled("show_spin_reward"))
    scheduleOnce([this](float) { showSpinReward(); }, t + 0.4f, "show_spin_reward");
  spinAnimEnd = t;
}

// Empties the bar out of sight, between a fade out and an instant fade in, while the wheel opens
// above the card.
void DoneDialog::showSpinReward() {
  if (spinBar)
    spinBar->runAction(Sequence::create(CallFunc::create([this] {
                                          if (auto* l = child<Label>(this, "label_spin_progress")) l->setString(ratio(0, 20));
                                        }),
                                        FadeOut::create(0.3f), CallFunc::create([this] { spinBar->setPercentage(0); }),
                                        FadeIn::create(0)));
  engine::Scene* target = zorva::popupTargetScene();
  TurntableDialog* wheel = target ? zorva::create<TurntableDialog>(true) : nullptr;
  if (!wheel) {
    // Without the wheel the result goes on as after a closed one.
    engine::log("[DoneDialog] the spin wheel cannot be opened; the result goes on without it");
    onSpinWheelExit();
    return;
  }
  // The callback holds a reference so the dialog outlives the wheel, and the parent check stops
  // the chain when the dialog has already been taken off the scene.
  engine::RefPtr<DoneDialog> self(this);
  wheel->setOnExitCallback([self] {
    if (self->getParent()) self->onSpinWheelExit();
  });
  target->addChild(wheel, zorva::kPopupLocalZ);
}

// The old sum is taken before the progress is zeroed, because the remainder depends on it. A sum
// of 21 leaves 1, which is filled into the fresh bar before the page changes; a sum of exactly 20
// leaves nothing, and the page changes at once.
void DoneDialog::onSpinWheelExit() {
  if (auto* l = child<Label>(this, "label_spin_progress")) l->setString(ratio(0, 20));
  const int b = result_.spinProgress + stars;
  result_.spinProgress = 0;
  if (b > 20) {
    updateSpinProgress(b - 20);  // the stars beyond a full bar fill the fresh one
    playChangeProgressAnim(spinAnimEnd);
    updateJigsawProgress(spinAnimEnd + pageSlideTime);
  } else {
    playChangeProgressAnim(0);
    updateJigsawProgress(pageSlideTime);
  }
}

void DoneDialog::playChangeProgressAnim(float delay) {
  // Overshoots by 35 and comes back, so the page ends 525 to the left of where it began.
  if (Node* page = child<Node>(this, "progress_node"))
    page->runAction(Sequence::create(DelayTime::create(delay + 0.2f), EaseSineIn::create(MoveBy::create(0.25f, {-560, 0})),
                                     EaseSineOut::create(MoveBy::create(0.1f, {35, 0}))));
  // The sum of the action's own times, 0.2 + 0.25 + 0.1; change it together with them.
  pageSlideTime = 0.55f;
}

// Lays out the rest of the chain after the delay: 0.3 seconds of filling, first, 0.3 more, second,
// 0.6 more, third. The callbacks ask for the state when they run, so an event that has ended by
// then is taken into account.
void DoneDialog::updateJigsawProgress(float delay) {
  auto* bar = child<ProgressTimer>(this, "jigsaw_progress");
  // Offers the continue button early unless the mini event page is still to come; that path shows
  // it after the tiles are collected.
  auto* first = CallFunc::create([this] {
    if (result_.spinProgress + stars <= 19 && !needShowMiniEventDetail()) showContinueBtn();
    if (result_.jigsawProgress != 6)
      if (Node* jigsaw = child<Node>(content, "jigsaw"))
        jigsaw->runAction(Sequence::create(DelayTime::create(0.4f), ScaleTo::create(0.15f, 1.15f),
                                           ScaleTo::create(0.15f, 0.78f), ScaleTo::create(0.15f, 0.95f)));
  });
  // Frees the touches when the card is complete. With a mini event page to come they stay blocked,
  // and showMiniEventTileGetAnim frees them.
  auto* second = CallFunc::create([this] {
    if (auto* l = child<Label>(this, "label_jigsaw_progress")) l->setString(ratio(result_.jigsawProgress, 6));
    if (needShowJigsawAnim()) {
      // The chapter map comes in under the dialog, which moves along with the transition. The
      // card takes touches again, or its continue button could never be reached there.
      zorva::replaceSceneWithAnim<JigsawScene>("trans/game_to_jigsaw", static_cast<zorva::SceneState*>(nullptr));
      removeShallowTouches();
      return;
    }
    if (needShowMiniEventDetail()) return;
    removeShallowTouches();
    if (needAutoShowJigsawBubble()) showJigsawBubble();
  });
  auto* third = CallFunc::create([this] { playChangeToMiniEventAnim(); });
  // The count now includes this result: 3 gives 300 / 6 = 50 percent, and 6 gives exactly 100.
  const float percent = static_cast<float>(result_.jigsawProgress * 100 / 6);
  // Without a bar the content runs the same sequence with an equal wait in place of the filling,
  // so the continue button and the later steps still come.
  Node* runner = bar ? static_cast<Node*>(bar) : content;
  runner->runAction(Sequence::create(DelayTime::create(delay),
                                     bar ? static_cast<FiniteTimeAction*>(ProgressTo::create(0.3f, percent))
                                         : static_cast<FiniteTimeAction*>(DelayTime::create(0.3f)),
                                     first, DelayTime::create(0.3f), second, DelayTime::create(0.6f), third));
}

// ---- Waiting

void DoneDialog::showContinueBtn() {
  if (!continueButton || continueButton->isVisible()) return;
  continueButton->setVisible(true);
  zorva::FlatButton* button = continueButton;
  continueButton->runAction(Sequence::create(FadeIn::create(0.2f), CallFunc::create([button] {
                                               button->setTouchEnabled(true);
                                               button->enableAnimate();
                                             })));
  if (!frame || !needShowRv() || frame->getChildByName("rv_button")) return;
  // Without the button the continue road is the same, so a failed make only loses the offer.
  if (auto* rv = zorva::make<DoneRvButton>(frame, DoneRvButton::kRvStateDone)) {
    rv->setName("rv_button");
    const Size s = rv->getContentSize();
    rv->setPosition(frame->getContentSize().width / 2 + 35, rv->getAnchorPoint().y * s.height * rv->getScaleY() - 245);
  }
}

// No pointer to the button is kept; it is found by the name showContinueBtn gave it, and nothing
// happens when there is none.
void DoneDialog::retireRvButton() {
  if (frame)
    if (auto* rv = dynamic_cast<DoneRvButton*>(frame->getChildByName("rv_button"))) rv->showExitAnimation();
}

// An older bubble is removed first, so repeated taps do not stack them. The new one is placed in
// the jigsaw card's coordinates and then moved to content, so it does not scale along with the
// card's bounce.
void DoneDialog::showJigsawBubble() {
  removeBubbleToast();
  auto* jigsaw = child<Node>(content, "jigsaw");
  if (!jigsaw) return;
  auto* toast = new kdui::TextBubble();
  if (!toast->init(zorva::L_STR("JIGSAW_DESC"), 20)) {
    // After a failed init the object has not been handed to autorelease, so it must be deleted
    // here.
    delete toast;
    return;
  }
  toast->autorelease();
  toast->setName("jigsaw_bubble");
  toast->setScale(0.85f);
  toast->setPosition(centreOf(jigsaw) + Vec2(100, 60));
  jigsaw->addChild(toast, 100);
  zorva::resetParent(toast, content);
  toast->setOpacity(0);
  toast->runAction(FadeIn::create(0.1f));
  bubble = toast;
}

// The pointer is cleared at once although the node lives on for its 0.1 second fade, so a second
// call does not start another removal.
void DoneDialog::removeBubbleToast() {
  if (!bubble) return;
  bubble->runAction(Sequence::create(FadeOut::create(0.1f), RemoveSelf::create(true)));
  bubble = nullptr;
}

// Clears the pointer along with the node, so the paths that call this more than once do no harm.
void DoneDialog::removeShallowTouches() {
  if (!touchBlocker) return;
  touchBlocker->removeFromParent();
  touchBlocker = nullptr;
}

// Runs once only; a scheduled dismiss that meets a dialog already closing returns at the guard.
void DoneDialog::dismiss() {
  if (isDismissing()) return;
  zorva::DialogBase::dismiss();
  if (coinHud) coinHud->setVisible(false);
  retireRvButton();
}

// ---- Coins, the mini event and continuing

void DoneDialog::showCoinCollectAnim() {
  if (coinsShown_) return;  // the coins fly once; they were paid when the dialog was made
  coinsShown_ = true;
  if (!coinHud) return;
  coinHud->setPosition(coinHud->getPosition() + (result_.pieceEarned() ? Vec2(29, 8) : Vec2(60, 30)));
  coinHud->setVisible(true);
  // Taken after the counter has been moved, since the coins must fly to its new place. Start and
  // target are world points and are converted to the dialog's space where the coins are added.
  const Vec2 target = coinHud->convertToWorldSpace({55, 30});
  Node* bonus = child<Node>(content, "bonus_coin");
  const Vec2 start = bonus ? worldCentre(bonus) : worldCentre(this);
  const float e = start.distance(target);
  const int n = result_.coins();
  const int sprites = flyingCoinCount(n);

  // The animation holds its frames; the sprites that gave them are gone by the next frame.
  std::vector<SpriteFrame*> frames;
  for (int f = 1; f <= 14; ++f) {
    const std::string name = "coin_sequence/coin_" + std::to_string(f) + ".png";
    if (Sprite* s = zorva::makeSpriteFromImage(name)) frames.push_back(s->getSpriteFrame());
  }
  // The callbacks below hold this reference, so the animation survives until each coin has waited
  // its random delay and started turning.
  engine::RefPtr<FrameAnimation> turn(frames.empty() ? nullptr : FrameAnimation::create(frames, 0.02f));
  CoinHud* hud = coinHud;
  const int total = CoinManager::shared()->getCoins();
  for (int i = 0; i < sprites; ++i) {
    Sprite* coin = zorva::makeSpriteFromImage("coin_sequence/coin_1.png");
    if (!coin) break;
    coin->setScale(0.75f);
    coin->setPosition(convertToNodeSpace(start));
    coin->setOpacity(0);
    addChild(coin, kCoinSpriteZ);
    if (turn)
      coin->runAction(Sequence::create(DelayTime::create(engine::random::between(0.f, 0.2f)), CallFunc::create([coin, turn] {
                                         coin->runAction(RepeatForever::create(FrameAnimate::create(turn.get())));
                                       })));
    const int d = engine::random::between(1, 10);
    // Farther flights last longer, and each coin trails the one before by 0.04 seconds. For the
    // first coin, with a distance of 800 and d = 5, the time is 0.5 + 0.3 + 0.05 = 0.85 seconds,
    // of which 45 percent go to spreading out and 55 percent to the flight.
    const float f = 0.04f * static_cast<float>(i) + (0.000625f * e + 0.3f + 0.01f * static_cast<float>(d));
    coinAnimEnd = std::max(coinAnimEnd, f);
    const Vec2 spread(static_cast<float>(engine::random::between(-50, 50) + 10 * i),
                      static_cast<float>(engine::random::between(-50, 50) + 10 * i));
    const bool firstCoin = i == 0;
    auto* arrive = CallFunc::create([this, hud, firstCoin, total] {
      hud->showCollectAnim();
      Sounds::playEffect(Sounds::kCoinGet);
      // Each coin bumps the counter and plays the sound, but the glow and the climbing number
      // belong to the whole flight and start only with the first one.
      if (!firstCoin) return;
      if (ParticleSystem* p = pooledParticle("particle/coin_collect_hud.plist")) {
        p->setPosition(30, 43);
        // coinAnimEnd is read when the coin lands, and on the mini event path it has been set to 0
        // by then. The lower limit keeps the duration from becoming negative.
        p->setDuration(std::max(0.1f, coinAnimEnd - 1.1f));
        p->setGlobalZOrder(10);
        p->setAutoRemoveOnFinish(true);
        hud->addChild(p);
      }
      if (Sprite* light = zorva::makeSpriteFromImage("common/img_light.png")) {
        light->setPosition(30, 43);
        light->setGlobalZOrder(20);
        hud->addChild(light);
        light->runAction(Sequence::create(DelayTime::create(std::max(0.f, coinAnimEnd - 1.f)), FadeOut::create(0.1f),
                                          RemoveSelf::create(true)));
      }
      if (zorva::ScoreController* number = hud->getNumberAnimator()) number->increaseTo(total, nullptr);
    });
    coin->runAction(Sequence::create(
        FadeIn::create(0.1f),
        Spawn::create(MoveBy::create(0.45f * f, spread), MoveBy::create(0.45f * f, {50, -50}),
                      ScaleTo::create(0.45f * f, 0.75f)),
        EaseSineIn::create(MoveTo::create(0.55f * f, convertToNodeSpace(target))), arrive,
        Spawn::create(FadeOut::create(0.2f), ScaleTo::create(0.2f, 0)), DelayTime::create(0.5f), RemoveSelf::create(true)));
  }
  // Covers what a coin does outside its flight time: 0.1 seconds of fading in before it and 0.2 of
  // shrinking after it.
  coinAnimEnd += 0.5f;
  // With a piece earned the chapter map follows and the counter stays visible; otherwise it fades
  // once the coins are in.
  if (!result_.pieceEarned()) hud->runAction(Sequence::create(DelayTime::create(coinAnimEnd), FadeOut::create(0.3f)));
  // The card shrinks away and the background fades, to clear for the next level or to 204 over the
  // chapter map. With the mini event page to come the card is still needed, so both stay.
  if (!needShowMiniEventDetail()) {
    if (frame) frame->runAction(Sequence::create(DelayTime::create(0.3f), ScaleTo::create(0.2f, 0)));
    runAction(Sequence::create(DelayTime::create(std::max(0.f, coinAnimEnd - 0.9f)),
                               FadeTo::create(0.4f, result_.pieceEarned() ? 204 : 0)));
  }
  if (bonus) bonus->runAction(FadeOut::create(0.3f));
}

// Either ends the chain with the continue button, which does nothing if the button is already
// there, or slides the event's theme in as the last page.
void DoneDialog::playChangeToMiniEventAnim() {
  if (!needShowMiniEventDetail()) {
    if (gameState) MiniEventManager::shared()->needGetInJigsaw(gameState->miniEventTiles);
    showContinueBtn();
    return;
  }
  showCoinCollectAnim();
  // The coins fly now and not at the continue click, so the click must not wait for them; with 0
  // the next step follows at once.
  coinAnimEnd = 0;
  for (const char* id : {"reward", "progress_node"})
    if (Node* n = child<Node>(this, id)) n->runAction(MoveBy::create(0.3f, {-560, 0}));
  MiniEvent* event = MiniEventManager::shared()->getActiveEvent();
  Node* reward = child<Node>(this, "reward");
  if (Node* theme = event ? event->getThemeNode() : nullptr) {
    // Begins 560 to the right and slides in by the same distance as the reward slides out. It is
    // moved to the reward's parent so that the clipping window cuts it at the edge too.
    theme->setPosition(centreOf(content) + Vec2(560, -10));
    content->addChild(theme);
    if (reward && reward->getParent()) zorva::resetParent(theme, reward->getParent());
    theme->runAction(MoveBy::create(0.3f, {-560, 0}));
  }
  scheduleOnce([this](float) { showMiniEventTileGetAnim([this] { onEventTilesCollected(); }); }, 0.3f,
               "remove_shallow_touch");
}

// Grows the tile icon in the middle, flies it to the theme picture and only then raises the
// event's progress. done is handed to updateProgress, so the way on depends on that call; the
// branch without an event shows the continue button itself instead.
void DoneDialog::showMiniEventTileGetAnim(const std::function<void()>& done) {
  MiniEvent* event = MiniEventManager::shared()->getActiveEvent();
  if (!event) {
    // The event ended before its collection: nothing to collect, and the player goes on.
    removeShallowTouches();
    showContinueBtn();
    return;
  }
  const int c = gameState ? gameState->miniEventTiles : 0;
  if (auto* shade = ColorLayer::create(Color4B(0, 0, 0, 0))) {
    addChild(shade, 500);
    shade->runAction(Sequence::create(FadeTo::create(0.3f, 136), DelayTime::create(0.8f), FadeOut::create(0.3f)));
  }
  Sprite* icon = zorva::makeSpriteFromImage(minievent::kTileIcon);
  if (!icon) {
    // Without the icon the progress is still booked, just without the flight, so the tiles are not
    // lost.
    MiniEventManager::shared()->updateProgress(nullptr, c, done);
    removeShallowTouches();
    return;
  }
  icon->setScale(0);
  icon->setPosition(centreOf(this) + Vec2(0, 50));
  addChild(icon, 600);
  Label* count = zorva::makeBoldLabel(icon, std::to_string(c), 70, Color4B::WHITE);
  if (count) {
    count->enableOutline({82, 11, 13, 255}, 2);
    count->setPosition(centreOf(icon) + Vec2(0, -120));
    count->setOpacity(0);
  }
  Sprite* light = zorva::makeSpriteFromImage("common/img_light.png");
  if (light) {
    light->setPosition(centreOf(icon));
    icon->addChild(light, -1);
  }
  // Looked up before the sequence starts because the flight's target is fixed when the action is
  // created; without the picture the icon flies to the dialog's centre.
  Node* themeImg = child<Node>(this, "event_theme_img");
  const Vec2 target = convertToNodeSpace(themeImg ? worldCentre(themeImg) : worldCentre(this));
  Node* holder = child<Node>(this, "event_progress_bg");
  icon->runAction(Sequence::create(
      DelayTime::create(0.3f), CallFunc::create([count, event] {
        if (count) count->runAction(FadeIn::create(0.1f));
        Sounds::playEffect(event->getSoundEffect(2));
      }),
      ScaleTo::create(0.18f, 1.1f), ScaleTo::create(0.06f, 0.9f), CallFunc::create([icon] {
        if (ParticleSystem* p = pooledParticle("particle/event_collect_done_show.plist")) {
          p->setPosition(centreOf(icon));
          p->setAutoRemoveOnFinish(true);
          icon->addChild(p, -1);
        }
      }),
      DelayTime::create(0.6f), CallFunc::create([light, count] {
        for (Node* n : {static_cast<Node*>(light), static_cast<Node*>(count)})
          if (n) n->runAction(Sequence::create(FadeOut::create(0.1f), RemoveSelf::create(true)));
      }),
      Spawn::create(ScaleTo::create(0.25f, 0.6f), EaseCubicIn::create(MoveTo::create(0.3f, target))),
      CallFunc::create([this, holder, c, done, event, themeImg] {
        // Comes at the moment the icon lands, and the touches are freed in the same callback.
        MiniEventManager::shared()->updateProgress(holder, c, done);
        Sounds::playEffect(event->getSoundEffect(3));
        if (themeImg)
          if (ParticleSystem* p = pooledParticle("particle/event_collect_done.plist")) {
            p->setPosition(centreOf(themeImg));
            p->setAutoRemoveOnFinish(true);
            themeImg->addChild(p);
          }
        removeShallowTouches();
      }),
      DelayTime::create(0.1f), FadeOut::create(0.1f)));
}

void DoneDialog::onEventTilesCollected() {
  MiniEvent* event = MiniEventManager::shared()->getActiveEvent();
  if (!event || !event->shouldShowEventFinish()) {
    showContinueBtn();
    return;
  }
  // The road goes on once the finish dialog has left, or at once when it cannot be shown.
  Node* finish = MiniEventManager::shared()->showEventFinish(0);
  if (!finish) {
    continueToNext();
    return;
  }
  // The finish dialog's exit callback may run more than once. The flag is shared, so copies of the
  // callback see the same value and the next step is taken only once; the reference keeps this
  // dialog alive until then.
  finish->setOnExitCallback([self = engine::RefPtr<DoneDialog>(this), gone = std::make_shared<bool>(false)] {
    if (*gone) return;
    *gone = true;
    self->continueToNext();
  });
}

// Plays the coins, unless they went with the mini event page, then schedules the next step and the
// closing. With coinAnimEnd at 2.0 the next step comes at 1.4 and the dismissal at 2.2 or 2.6, so
// the new content is on its way before the card leaves.
void DoneDialog::onContinueClick() {
  nlohmann::json params = {{"level", puzzle ? puzzle->getStatKey() : std::string()},
                           {"index", puzzle ? puzzle->getLevel() : 0}};
  Stats::onEvent("Done_continue_click", params);
  removeBubbleToast();
  retireRvButton();
  const bool miniEvent = needShowMiniEventDetail();
  if (!miniEvent) showCoinCollectAnim();
  if (continueButton) {
    // Stops a second tap during the wait, which would send the statistics event and schedule the
    // steps again.
    continueButton->setTouchEnabled(false);
    continueButton->runAction(FadeOut::create(0.2f));
  }
  removeShallowTouches();
  // A fresh blocker covers the card while the coins fly; goToNextStep removes it.
  touchBlocker = zorva::make<zorva::ShallowTouches>(content);
  // The limit at 0 matters on the mini event path, where coinAnimEnd is 0 and the step runs
  // without waiting.
  scheduleOnce([this](float) { goToNextStep(); }, std::max(0.f, coinAnimEnd - 0.6f), "wait_coin_anim");
  const float end = result_.pieceEarned() || miniEvent ? coinAnimEnd + 0.2f : coinAnimEnd + 0.6f;
  scheduleOnce([this](float) { dismiss(); }, end, "dismiss");
}

// When updateJigsawProgress has brought in the chapter map, the map takes over with its piece
// animation; otherwise the next level starts from here.
void DoneDialog::goToNextStep() {
  if (JigsawScene* map = JigsawScene::getCurrent()) {
    map->showJigsawAnim(coinAnimEnd - 1.1f);
  } else {
    playNextAfterResult();
  }
  removeShallowTouches();
}

// With no worlds left the player gets a hidden level instead. If none can be created only a log
// line is written, and the dialog still closes because dismiss is called separately.
void DoneDialog::playNextAfterResult() {
  if (UserData::shared()->isAllWorldsDone()) {
    if (GiftPuzzle* hidden = GiftPuzzle::create())
      hidden->startPlay();
    else
      engine::log("[DoneDialog] every world is done and no hidden level can be drawn");
  } else if (BaseGameScene* scene = BaseGameScene::getCurrent()) {
    scene->playNext();
  }
}

// The way on after the event's finish dialog. The coins have already flown, so it steps on and
// closes at once, and it sends the same statistics event as a tap on the button.
void DoneDialog::continueToNext() {
  nlohmann::json params = {{"level", puzzle ? puzzle->getStatKey() : std::string()},
                           {"index", puzzle ? puzzle->getLevel() : 0}};
  Stats::onEvent("Done_continue_click", params);
  goToNextStep();
  dismiss();
}
