/*
 * Runs the map screen: a pager with one page per world plus a closing page without a world, the
 * play button, the event buttons and the sequence that follows an earned piece. showJigsawAnim
 * credits the piece and flies it in, settleStep then either restores the play button or starts the
 * finished world's sequence, and that one passes through the reward dialog to recoverUI. Steps are
 * chained by timers and action callbacks rather than by direct calls. Named blockers cover the
 * gaps between them, so whichever step adds a blocker relies on a later one to remove it.
 * unlockPending_ is read once in init and selects the finished-world path until recoverUI clears
 * it.
 */
#include "game/progression/jigsaw_scene.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "app/settings.h"
#include "app/sounds.h"
#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/actions/frame_animate.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/render/clipping_node.h"
#include "engine/render/color_layer.h"
#include "engine/render/frame_animation.h"
#include "engine/render/particle_system.h"
#include "engine/render/progress_timer.h"
#include "engine/render/sprite.h"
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
#include "framework/ui/scene/transitions.h"
#include "framework/ui/text/label_factory.h"
#include "game/play/gift_puzzle.h"
#include "game/play/puzzle.h"
#include "game/play/user_data.h"
#include "game/play/world_data.h"
#include "game/play/mini_event_tiles.h"
#include "game/progression/big_picture_boxes.h"
#include "game/progression/big_puzzle_finish_reward_dialog.h"
#include "game/progression/coin_hud.h"
#include "game/progression/coin_manager.h"
#include "game/progression/interval_gate.h"
#include "game/progression/jigsaw_cell_finish_dialog.h"
#include "game/progression/jigsaw_view.h"
#include "game/progression/map_host.h"
#include "game/progression/mini_event.h"
#include "game/progression/mini_event_ad_dialog.h"
#include "game/social/ad_manager.h"
#include "platform/stats.h"

using namespace engine;

namespace {

// initGiftProgress turns the remainder into a percentage with a factor of 5, which is 100 / 20, so
// this value and that factor have to change together.
constexpr int kStarsPerGift = 20;

// A null root gives null instead of a lookup, and callers test the result, so a widget absent from
// the layout only drops its own feature.
template <class T = Node>
T* child(Node* root, const char* id) {
  return root ? zorva::findChildById<T>(root, id) : nullptr;
}

// The result is in world space; a caller that places a node with it has to convert it into the
// space of that node's parent first.
Vec2 worldCentre(Node* n) {
  const Size s = n->getContentSize();
  return n->convertToWorldSpace({s.width / 2, s.height / 2});
}

bool welcomeDue() {
  MiniEvent* e = MiniEventManager::shared()->getActiveEvent();
  return e && e->shouldShowEventWelcome();
}

bool eventOngoing() {
  MiniEvent* e = MiniEventManager::shared()->getActiveEvent();
  return e && e->isOngoing();
}

// The host hook is optional, so it is tested for being set before it is called; an unset hook
// counts as not ready.
bool signInReady() {
  const MapHost& host = maphost::get();
  return host.signInReady && host.signInReady();
}

}  // namespace

// --- JigsawPager

bool JigsawPager::init() {
  if (!zorva::GoodPageView::init()) return false;
  // The margin is a quarter of the width left over beside 750 units: a visible width of 1000 gives
  // 62.5, and exactly 750 gives 0.
  setItemMargin((Director::getInstance()->getVisibleSize().width - 750) / 4);
  setAnchorPoint({0.5f, 0.5f});
  return true;
}

// --- JigsawScene

bool JigsawScene::init(zorva::SceneState* state) {
  if (!BaseScene::init(nullptr)) return false;
  setName("jigsaw_scene");
  UserData* user = UserData::shared();
  // A saved state decides the page by itself; if its pageIndex is missing or not an integer, page
  // 0 is used. Without a state the map opens on the current world.
  int page = 0;
  if (state) {
    const nlohmann::json& v = state->values;
    if (v.is_object() && v.contains("pageIndex") && v["pageIndex"].is_number_integer()) page = v["pageIndex"].get<int>();
  } else {
    page = std::max(0, user->getCurWorldIndex());
    WorldData* current = user->getCurrentWorld();
    // Once the last world is finished there is no next world to show, so the map opens one further
    // on, on the closing page that createPages adds.
    if (current && user->isFinished(current) && current->isLastWorld()) page += 1;
  }
  // Kept as a snapshot because crediting the last piece comes later, while the steps after it
  // still have to know that a world was completed.
  unlockPending_ = user->needUnlockNewWorld();

  // A failed layout is only logged. The lookups below then yield null, and the code that uses
  // these members checks them.
  Node* root = zorva::makeNodeWithXml(this, "layout/jigsaw_scene.xml", nlohmann::json::object());
  if (!root) engine::log("[JigsawScene] the map's layout cannot be built");
  labelGiftProgress_ = child<Label>(this, "label_gift_progress");
  labelName_ = child<Label>(this, "label_name");
  labelStage_ = child<Label>(this, "label_stage");
  labelStageSmall_ = child<Label>(this, "label_stage_small");
  playButton_ = child<zorva::FlatButton>(this, "btn_play");
  giftProgress_ = child<ProgressTimer>(this, "gift_progress");
  setupMenu();
  // The pages have to exist before the next two calls, which read the current page for the
  // captions and for the frame's lower edge. adjustLayout must also run before showJigsawAnim,
  // because that lowers the play button by 60 and would shift the measured position.
  createPages(std::max(0, page));
  onPageChanged();
  adjustLayout();
  initGiftProgress();

  // No piece is waiting, so the map is usable at once and only the boxes or the event welcome may
  // still open.
  if (CoinManager::shared()->getCount(kJigsaw) <= 0) {
    if (playButton_) playButton_->enableAnimate();
    if (JigsawView* v = getCurrentJigsaw()) v->showCurJigsawAnim();
    // A finished world's boxes that a kill left waiting come first; the welcome follows them.
    if (BigPictureBoxes::shared()->isDue()) {
      resumeBigPictureRewards();
    } else if (welcomeDue()) {
      // The blocker covers the 0.3 s before the welcome opens, so the player cannot start a level
      // or leave in between.
      addBlocker("map_blocker_open");
      scheduleOnce([this](float) { openMiniEventWelcome(); removeBlocker("map_blocker_open"); }, 0.3f,
                   "show_mini_event_open");
    }
    showMiniAdIfNeeded();
  } else {
    // From the home screen the piece is placed at once; from a level the level-complete dialog
    // starts the sequence itself once this scene runs.
    Scene* running = Director::getInstance()->getRunningScene();
    if (running && running->typeName() == "SplashScene") {
      showJigsawAnim(0);
      showMiniAdIfNeeded();
    }
  }
  if (eventOngoing()) showMiniEventState();
  return true;
}

zorva::SceneState* JigsawScene::getState() {
  zorva::SceneState* state = zorva::makeState<JigsawScene>();
  // init reads the same "pageIndex" key back, so the two must keep the same name and integer type.
  state->values = {{"pageIndex", pager_ ? static_cast<int>(pager_->getCurrentPageIndex()) : 0}};
  return state;
}

JigsawScene* JigsawScene::getCurrent() {
  // Gives null while a scene of another type is running, so callers have to check the result.
  return dynamic_cast<JigsawScene*>(Director::getInstance()->getRunningScene());
}

void JigsawScene::onEnter() {
  BaseScene::onEnter();
  keys_ = zorva::registerKeyboardEvents(this);
}

void JigsawScene::onExit() {
  // The listeners registered in onEnter are dropped here and the handle is cleared with them; the
  // next onEnter registers a new set, so they do not pile up.
  getEventDispatcher()->removeListenersFor(this);
  keys_ = nullptr;
  BaseScene::onExit();
}

void JigsawScene::onKeyPressed(KeyCode, Event*) {}

void JigsawScene::onKeyReleased(KeyCode key, Event*) {
  if (!zorva::isBackKey(key)) return;
  // A sequence's blocker holds the back key until its step ends.
  if (sequenceRunning()) return;
  backToHome();
}

void JigsawScene::setupMenu() {
  if (auto* b = child<zorva::FlatButton>(this, "btn_back")) b->setCallBack([this] { backToHome(); });
  if (auto* b = child<zorva::FlatButton>(this, "btn_turntable"))
    b->setCallBack([] {
      Stats::onEvent("jigsaw_spin_click");
      // The hook is tested before it is called, and a false result from it is logged the same way
      // as a missing hook.
      if (!maphost::get().showLuckySpin || !maphost::get().showLuckySpin())
        engine::log("[JigsawScene] the lucky spin cannot be opened");
    });
  if (auto* b = child<zorva::FlatButton>(this, "btn_free_coin"))
    b->setCallBack([] { AdManager::shared()->show(kAdBigPicFree); });
  showTurntableAnim();
  ChangePlayBtnSurfaceIfNeeded();
  if (playButton_) playButton_->setCallBack([this] { play(); });
}

void JigsawScene::showTurntableAnim() {
  Node* wheel = child(this, "turntable");
  if (!wheel) return;
  // One round takes 2.9 s: 2 s at rest, then half a turn in 0.9 s.
  wheel->runAction(RepeatForever::create(
      Sequence::create(DelayTime::create(2), EaseQuintInOut::create(RotateBy::create(0.9f, 180)))));
}

// Pages are added in world order, so a page's index doubles as its world's index. play and
// moveToNextWorld depend on this when they pass or compare getCurWorldIndex as a page number.
void JigsawScene::createPages(int startPage) {
  Node* content = child(this, "content");
  if (!content) content = this;
  pager_ = zorva::make<JigsawPager>(nullptr);
  if (!pager_) return;
  const Size visible = Director::getInstance()->getVisibleSize();
  // The screen's centre is converted into the container's space, so the pager is centred on the
  // screen wherever the layout puts the container.
  pager_->setPosition(content->convertToNodeSpace({visible.width / 2, visible.height / 2}));
  pager_->setCascadeOpacityEnabled(true);
  pager_->listener = this;
  content->addChild(pager_);
  const auto& list = WorldManager::shared()->getWorlds();
  for (WorldData* w : list)
    if (auto* v = zorva::make<JigsawView>(nullptr, w)) pager_->addPage(v);
  // The closing page has a null world; code that asks a page for its world must expect that.
  if (auto* last = zorva::make<JigsawView>(nullptr, static_cast<WorldData*>(nullptr))) pager_->addPage(last);
  const int w = static_cast<int>(list.size());
  // An index equal to the world count is valid, as it is the closing page. With 5 worlds the pages
  // are 0 to 5, so 5 is kept while 6 falls back to 4, the last world. With no worlds the result is
  // 0.
  pager_->setCurrentPageIndex(startPage > w ? std::max(0, w - 1) : startPage);
  pager_->ensureVisiblePage();
}

JigsawView* JigsawScene::getCurrentJigsaw() const {
  // The empty test comes before getItem, so the current index is not looked up in a pager without
  // pages.
  if (!pager_ || pager_->getItems().empty()) return nullptr;
  return dynamic_cast<JigsawView*>(pager_->getItem(pager_->getCurrentPageIndex()));
}

// Null has two meanings here: there is no current page, or the current page is the closing one.
WorldData* JigsawScene::getCurrentWorld() const {
  JigsawView* v = getCurrentJigsaw();
  return v ? v->getWorld() : nullptr;
}

void JigsawScene::adjustLayout() {
  Node* bottom = child(this, "bottom");
  JigsawView* page = getCurrentJigsaw();
  if (!bottom || !page) return;
  // With the button's anchor at 0.5, t is its top edge, and the bottom row is set midway between
  // that and the page frame. A button at y 200 with height 144 gives t = 272; with f = 400 the row
  // goes to 336.
  const float f = page->getFrameBottom().first;
  const float t = playButton_ ? playButton_->getPositionY() +
                                    playButton_->getAnchorPoint().y * playButton_->getContentSize().height
                              : Director::getInstance()->getVisibleSize().height;
  bottom->setPositionY((f + t) / 2);
}

void JigsawScene::initGiftProgress() {
  // Only the stars since the last full 20 count: 47 stars leave 7, shown as "7/20" and 35 percent,
  // and 40 stars start again at "0/20".
  const int s = UserData::shared()->getTotalStars() % kStarsPerGift;
  if (giftProgress_) {
    giftProgress_->setOpacity(0);
    giftProgress_->runAction(FadeIn::create(0.5f));
    giftProgress_->setPercentage(static_cast<float>(s * 5));
  }
  if (labelGiftProgress_) {
    char text[24];
    std::snprintf(text, sizeof text, "%d/%d", s, kStarsPerGift);
    labelGiftProgress_->setString(text);
  }
}

// Fills the captions and the button text from the visible page. It is called again in
// runPageFinishAnim, so it has to be repeatable and must set visibility both ways.
void JigsawScene::onPageChanged() {
  UserData* user = UserData::shared();
  JigsawView* page = getCurrentJigsaw();
  WorldData* w = page ? page->getWorld() : nullptr;
  // The closing page shows its caption only when all worlds are done. It returns before the button
  // text is touched, so the button keeps the text it had.
  if (!w) {
    if (labelStage_) {
      const bool all = user->isAllWorldsDone();
      labelStage_->setVisible(all);
      if (all) {
        labelStage_->setString(zorva::L_STR("HIDDEN STAGE"));
        // The scale goes back to 1 before measuring, then a caption wider than 300 is shrunk to
        // fit: a width of 400 gives 0.75.
        labelStage_->setScale(1);
        const float width = labelStage_->getContentSize().width;
        if (width > 300) labelStage_->setScale(300 / width);
      }
    }
    if (labelName_) labelName_->setVisible(false);
    if (labelStageSmall_) labelStageSmall_->setVisible(false);
    return;
  }
  const bool finished = user->isFinished(w);
  if (labelStage_) labelStage_->setVisible(!finished);
  if (labelName_) labelName_->setVisible(finished);
  if (labelStageSmall_) labelStageSmall_->setVisible(finished);
  const bool current = w == user->getCurrentWorld();
  Puzzle* puzzle = user->getCurrentPuzzle();
  // The level number appears only for the current world while levels remain; other pages show
  // their stage, counted from 1, so world index 0 reads "STAGE 1".
  const std::string caption = current && !user->isAllWorldsDone() && puzzle
                                  ? zorva::L_FORMAT("LEVEL %d", {puzzle->getLevel()})
                                  : zorva::L_FORMAT("STAGE %d", {w->getIndex() + 1});
  // A finished world puts its name in the large label and moves the caption to the small one; an
  // unfinished world has the caption alone.
  if (finished) {
    if (labelName_) labelName_->setString(zorva::L_STR(w->getName()));
    if (labelStageSmall_) labelStageSmall_->setString(caption);
  } else if (labelStage_) {
    labelStage_->setString(caption);
  }
  if (!playButton_) return;
  if (Node* title = playButton_->getLabel()) title->setScale(1);
  if (w->isLocked())
    playButton_->setText(zorva::L_STR("PLAY PREVIOUS"));
  else if (current)
    playButton_->setText(zorva::L_STR(user->isNeedShowFilpGame() ? "MEMORY FLIP" : "PLAY"));
  else
    playButton_->setText(zorva::L_STR("CONTINUE"));
}

// Starts a level only from the current world's page; from any other page the button just scrolls
// there. With all worlds done the page does not matter and a gift puzzle is drawn instead.
void JigsawScene::play() {
  UserData* user = UserData::shared();
  WorldData* current = user->getCurrentWorld();
  Puzzle* puzzle = nullptr;
  if (user->isAllWorldsDone()) {
    puzzle = GiftPuzzle::create();
    if (!puzzle) {
      engine::log("[JigsawScene] every world is done and no hidden level can be drawn");
      return;
    }
  } else {
    // The null test matters on the closing page: its world is null too, so a missing current world
    // would otherwise compare as equal and pass.
    if (getCurrentWorld() != current || !current) {
      if (pager_) pager_->scrollToPage(std::max(0, user->getCurWorldIndex()));
      return;
    }
    puzzle = user->getCurrentPuzzle();
    if (!puzzle) return;
  }
  // The key and level are copied out before the puzzle starts, so the event sent afterwards does
  // not read the puzzle again.
  const nlohmann::json params = {{"level", puzzle->getStatKey()}, {"index", puzzle->getLevel()}};
  puzzle->startPlay();
  Stats::onEvent("Big_puzzle_continue", params);
}

// A saved scene on the stack takes precedence, and the host's factory is asked only when the stack
// is empty. If neither gives a scene, the map stays on screen.
void JigsawScene::backToHome() {
  Scene* home = nullptr;
  if (zorva::SceneStack::globalStack.top()) {
    if (zorva::SceneState* s = zorva::SceneStack::globalStack.pop()) home = s->restore();
  } else if (maphost::get().makeHomeScene) {
    home = maphost::get().makeHomeScene();
  }
  if (!home) {
    engine::log("[JigsawScene] no home scene to go back to");
    return;
  }
  if (auto* t = zorva::TransitionPopOut::create(0.3f, home)) Director::getInstance()->replaceScene(t);
}

void JigsawScene::moveToNextWorld() {
  if (!pager_) return;
  const ssize_t i = pager_->getCurrentPageIndex();
  // On the closing page there is nothing further to scroll to.
  if (i + 1 >= static_cast<ssize_t>(pager_->getItems().size())) return;
  pager_->scrollToPage(i + 1);
  if (auto* next = dynamic_cast<JigsawView*>(pager_->getItem(i + 1))) {
    // The next page may not have been filled yet, since scrolling has only just begun, so it is
    // filled here before unlockImage works on it.
    if (!next->filled) next->onPageVisible();
    next->unlockImage();
    if (i + 1 == UserData::shared()->getCurWorldIndex()) next->showCurJigsawAnim();
  }
}

// Undoes hidePlayButton: it raises the button by the same 60 units and fades it in. The two have
// to be called in pairs, because the move is relative and an extra call would leave the button 60
// units off.
void JigsawScene::showPlayButton(float delay) {
  if (playButton_) {
    playButton_->stopAllActions();
    // Show is needed because the finished-world path also makes the button invisible. Touches come
    // back only after the fade and the delay, so a delay of 2 keeps the button inert for 2.3 s.
    playButton_->runAction(Sequence::create(
        Show::create(), Spawn::create(FadeIn::create(0.3f), MoveBy::create(0.3f, {0, 60})), DelayTime::create(delay),
        CallFunc::create([this] {
          playButton_->setTouchEnabled(true);
          playButton_->enableAnimate();
        })));
  }
  showMiniAdIfNeeded();
}

void JigsawScene::hidePlayButton() {
  if (!playButton_) return;
  playButton_->setOpacity(0);
  playButton_->setTouchEnabled(false);
  playButton_->setPosition(playButton_->getPosition() + Vec2(0, -60));
}

// Changes the look in one direction only; when no flip game is due the button is left as it is.
// The matching text is set in onPageChanged.
void JigsawScene::ChangePlayBtnSurfaceIfNeeded() {
  if (!playButton_ || !UserData::shared()->isNeedShowFilpGame()) return;
  playButton_->setBackground("flip/btn_filp_home.png", Rect(220, 61, 5, 5));
  playButton_->setContentSize({518, 144});
}

// The event buttons sit centred, halfway between the back button and the top of the pages.
Vec2 JigsawScene::miniEventButtonPlace() {
  Size size = getContentSize();
  if (size.width <= 0 || size.height <= 0) size = Director::getInstance()->getVisibleSize();
  Node* back = child(this, "btn_back");
  const float yb = back ? worldCentre(back).y : size.height;
  // Screen height 1334 and a back button at 1280 give 667 + (1280 - 667 - 460) / 2 + 450 = 1193.5,
  // which is 10 units below the exact middle between the button and a page top taken as 460 above
  // centre.
  return {size.width / 2, size.height / 2 + (yb - size.height / 2 - 460) / 2 + 450};
}

void JigsawScene::showMiniAdIfNeeded() {
  if (!MiniEventManager::shared()->isNeedShowAd()) return;
  auto* button = child<zorva::FlatButton>(this, "btn_mini_ad");
  // A visible button means it was set up earlier. Both init and showPlayButton lead here, so this
  // test prevents a second fade and a second callback.
  if (!button || button->isVisible()) return;
  // The place is in the scene's space while the button sits inside the layout, hence the way
  // through world space into its parent's space.
  if (Node* parent = button->getParent()) button->setPosition(parent->convertToNodeSpace(convertToWorldSpace(miniEventButtonPlace())));
  button->setOpacity(0);
  button->setVisible(true);
  button->runAction(FadeIn::create(0.2f));
  button->setCallBack([button] {
    zorva::show<MiniEventAdDialog>(0.f);
    if (Node* finger = button->getChildByName("mini_event_ad_finger")) finger->setVisible(false);
  });
  if (Settings::getBool(Settings::kMiniAdClicked, false) || button->getChildByName("mini_event_ad_finger")) return;
  // Without its picture the finger is an empty sprite, so it still comes and goes with the button.
  Sprite* finger = zorva::makeSpriteFromImage("tutorial/finger1.png");
  if (!finger) finger = Sprite::create();
  if (finger) {
    finger->setName("mini_event_ad_finger");
    finger->setScale(0.85f);
    const Size b = button->getContentSize();
    finger->setPosition(b.width / 2 + 150, b.height / 2 - 30);
    button->addChild(finger);
    // A new action is built on each call, because the sequence plays the tap twice and each place
    // needs its own.
    auto tap = [] { return FrameAnimate::create(zorva::createAnimation("tutorial/finger%d.png", 1, 4, 0.1f)); };
    finger->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.82f), tap(), DelayTime::create(0.01f),
                                                             tap(), DelayTime::create(0.1f))));
  }
}

void JigsawScene::showMiniEventState() {
  MiniEvent* event = MiniEventManager::shared()->getActiveEvent();
  Node* progress = event ? event->getProgressNode() : nullptr;
  // The member doubles as the guard against a second button; without a progress node there is
  // nothing to show and no button is made.
  if (!progress || eventStateButton_) return;
  eventStateButton_ = zorva::make<zorva::FlatButton>(this);
  if (!eventStateButton_) return;
  eventStateButton_->setName("mini_event_state");
  eventStateButton_->setIcon("mini_event/bg_chapter_event.png", "");
  eventStateButton_->enableBtnClickMask(Color4B(0, 0, 0, 32));
  eventStateButton_->setPosition(miniEventButtonPlace());
  // The event is looked up again at the click, so a button that outlives its event does nothing.
  eventStateButton_->setCallBack([] {
    const MapHost& host = maphost::get();
    if (MiniEventManager::shared()->getActiveEvent() && host.showMiniEventWelcome) host.showMiniEventWelcome(true);
  });
  const Size s = eventStateButton_->getContentSize();
  progress->setScale(0.95f);
  progress->setPosition(s.width / 2, s.height / 2);
  eventStateButton_->addChild(progress);
  if (Node* timer = event->getTimerNode()) {
    timer->setScale(0.7f);
    timer->setPosition(s.width / 2 + 10, s.height / 2 - 45);
    eventStateButton_->addChild(timer, 6);
  }
}

// Names are unique: a second call with the same name adds nothing and leaves the count alone, so
// one removeBlocker is enough however often a step asked for it.
void JigsawScene::addBlocker(const std::string& name) {
  if (getChildByName(name)) return;
  if (auto* b = zorva::make<zorva::ShallowTouches>(this)) {
    b->setName(name);
    ++blockers_;
  }
}

// The count drops only when a blocker of that name was found, so an extra removal is harmless and
// blockers_ stays equal to the blockers in place.
void JigsawScene::removeBlocker(const std::string& name) {
  if (Node* b = getChildByName(name)) {
    b->removeFromParent();
    --blockers_;
  }
}

void JigsawScene::openMiniEventWelcome() {
  // The event is started before its welcome is shown. The event button passes true to the same
  // hook to show the welcome again without starting anything.
  if (MiniEvent* e = MiniEventManager::shared()->getActiveEvent()) e->start();
  const MapHost& host = maphost::get();
  if (host.showMiniEventWelcome) host.showMiniEventWelcome(false);
}

void JigsawScene::openSignInGuide() {
  Stats::onEvent("guide_login_show");
  const MapHost& host = maphost::get();
  if (host.showSignIn) host.showSignIn();
  Settings::set(Settings::kLoginGuideShownCount, Settings::getInt(Settings::kLoginGuideShownCount, 0) + 1);
}

bool JigsawScene::canShowRateUs() {
  // A recorded click ends the prompt for good; until then the interval gate decides from the times
  // shown and the levels finished.
  if (Settings::getBool(Settings::kRateUsClicked, false)) return false;
  return intervalGateDue("rate_interval", Settings::kRateUsShownCount, UserData::shared()->getTotalFinished());
}

void JigsawScene::showRateUs() {
  Settings::set(Settings::kRateUsShownCount, Settings::getInt(Settings::kRateUsShownCount, 0) + 1);
  const MapHost& host = maphost::get();
  if (host.showRateUs)
    host.showRateUs([](int result) {
      // Only result 0 sets the flag that canShowRateUs tests first; other results leave the prompt
      // to come back at a later interval.
      if (result == 0) Settings::set(Settings::kRateUsClicked, true);
    });
}

// Takes one waiting piece through credit, flight and settling. The credit comes first, so if the
// animation is cut short the player still has the piece and the coins.
void JigsawScene::showJigsawAnim(float delay) {
  CoinManager* store = CoinManager::shared();
  if (store->getCount(kJigsaw) <= 0) return;
  // The piece and its coins are credited here, before anything shows them; with the world's
  // last piece its boxes become due in the same write.
  const int coins = JigsawCellFinishDialog::getBaseCoinNum();
  // A failed credit returns before a blocker is added or the button hidden, so the map is left as
  // it was.
  if (!(unlockPending_ ? BigPictureBoxes::shared()->takeLastPiece(coins, kWayFree)
                       : store->takeJigsawPieces(coins, kWayFree)))
    return;
  ++placed_;
  const float d = std::max(0.f, delay);
  addBlocker("map_blocker_arrival");
  if (Node* hud = child(this, "coin_hud")) {
    hud->setOpacity(0);
    hud->runAction(Sequence::create(DelayTime::create(d), FadeIn::create(0)));
  }
  const Size visible = Director::getInstance()->getVisibleSize();
  Sprite* piece = zorva::makeSpriteFromImage("big_lv/img_jigsaw.png");
  if (!piece) piece = Sprite::create();
  piece->setName("arriving_piece");
  piece->setGlobalZOrder(10);
  piece->setScale(0);
  piece->setPosition(visible.width / 2, visible.height / 2 + 150);
  piece->setCascadeOpacityEnabled(true);
  addChild(piece);
  if (Sprite* light = Sprite::create("common/img_light.png")) {
    light->setPosition(piece->getContentSize().width / 2, piece->getContentSize().height / 2);
    light->setScale(2);
    piece->addChild(light);
    light->runAction(Sequence::create(DelayTime::create(d + 0.8f), FadeOut::create(0.2f)));
  }
  // From here the button is lowered and inert until showPlayButton, which settleStep calls
  // directly or, for a finished world, recoverUI calls after the rewards.
  hidePlayButton();
  if (unlockPending_)
    for (Node* n : std::initializer_list<Node*>{playButton_, labelName_, labelStageSmall_, labelStage_})
      if (n) n->setVisible(false);
  // With no delay the piece grows for 0.3 s, shrinks for 0.15 s, rests for 0.3 s and is handed to
  // the page at 0.75 s. It turns invisible first, so the page takes over from its position, and
  // removing it has to stay last because the callback still reads it.
  piece->runAction(Sequence::create(
      DelayTime::create(std::max(0.f, d - 0.1f)), ScaleTo::create(0.3f, 1.5f),
      CallFunc::create([] { Sounds::playEffect(Sounds::kJigsawShow); }), ScaleTo::create(0.15f, 1.f),
      DelayTime::create(0.3f), FadeOut::create(0), CallFunc::create([this, piece] {
        if (JigsawView* v = getCurrentJigsaw()) v->updateCell(worldCentre(piece));
      }),
      RemoveSelf::create()));
  // Lifts the pages above the scene's other children while the piece travels to its cell;
  // settleStep sets the order back to 0.
  if (pager_) pager_->setLocalZOrder(100);
  // The page supplies the time its own landing needs, with 1.2 s as the fallback when there is no
  // page. The start delay is added because the flight is shifted by it too.
  const float wait = (getCurrentJigsaw() ? getCurrentJigsaw()->getDelayTime() : 1.2f) + d;
  scheduleOnce([this](float) { settleStep(); }, wait, "update_cell");
}

// Ends the arrival. For a finished world it only hands over to runPageFinishAnim; otherwise at
// most one prompt opens, in the order welcome, sign-in, rating.
void JigsawScene::settleStep() {
  if (unlockPending_) {
    runPageFinishAnim();
  } else {
    if (JigsawView* v = getCurrentJigsaw()) v->showCurJigsawAnim();
    if (welcomeDue()) {
      openMiniEventWelcome();
    } else if (signInReady() && !eventOngoing()) {
      openSignInGuide();
      // showJigsawCellFinish reads this flag, so the cell dialog does not open on top of the
      // sign-in guide.
      signInGuideShown_ = true;
    } else if (canShowRateUs() && !eventOngoing()) {
      showRateUs();
    }
    showPlayButton(0);
  }
  if (pager_) pager_->setLocalZOrder(0);
  // Removed last: runPageFinishAnim has added its own blocker by now, so the finished-world path
  // has no moment without one.
  removeBlocker("map_blocker_arrival");
}

// Opens the cell dialog only when no other dialog is due; otherwise the coins fly at once. The
// base amount was credited in showJigsawAnim, so the flight from here only displays it.
void JigsawScene::showJigsawCellFinish(const Vec2& at) {
  const int base = JigsawCellFinishDialog::getBaseCoinNum();
  if (unlockPending_ || canShowRateUs() || welcomeDue() || signInReady() || signInGuideShown_) {
    showJigsawCoinAnim(at, base);
    return;
  }
  addBlocker("map_blocker_landing");
  // The place is captured by value because the callback runs 0.3 s later, when the caller's vector
  // may be gone.
  scheduleOnce(
      [this, at, base](float) {
        removeBlocker("map_blocker_landing");
        auto* dialog = zorva::show<JigsawCellFinishDialog>();
        if (!dialog) {
          // Without the dialog the coins still fly, so the player sees what was paid.
          showJigsawCoinAnim(at, base);
          return;
        }
        dialog->setCallback([this, dialog](int amount) {
          // An amount of 0 means there is nothing to show, so no coins fly.
          if (amount == 0) return;
          Node* coin = child(dialog, "coin_sp");
          showJigsawCoinAnim(coin ? worldCentre(coin) : Vec2(), amount);
        });
      },
      0.3f, "delay_show_finish_dialog");
}

void JigsawScene::showJigsawCoinAnim(const Vec2& from, int amount) {
  auto* hud = dynamic_cast<CoinHud*>(child(this, "coin_hud"));
  if (!hud) return;
  const Vec2 target = hud->convertToWorldSpace({55, 30});
  // The base flight time grows with distance: 800 units give 0.5 + 0.3 = 0.8 s.
  const float T = 0.000625f * from.distance(target) + 0.3f;
  // In the finished-world path the tiles are left alone here, because recoverUI starts their
  // flight after the rewards.
  if (eventOngoing() && !unlockPending_) showMiniEventCollect(1.1f);
  char text[24];
  std::snprintf(text, sizeof text, "+%d", amount);
  if (Label* plus = zorva::makeBMFontLabel(nullptr, text, "fonts/coin_increse_font.fnt")) {
    plus->setOpacity(0);
    // The counter's position value read as a point of its own space, as the layout expects.
    plus->setPosition(convertToNodeSpace(hud->convertToWorldSpace(hud->getPosition())) + Vec2(-183, 0));
    addChild(plus, 200);
    plus->runAction(Sequence::create(
        DelayTime::create(0.6f), FadeIn::create(0.3f),
        Spawn::create(Sequence::create(DelayTime::create(0.4f), FadeOut::create(0.4f)), MoveBy::create(0.8f, {0, 100})),
        RemoveSelf::create()));
  }
  // The coins' turn: the frames come from the sheet when one holds them, else from their files.
  std::vector<SpriteFrame*> turn;
  for (int f = 1; f <= 14; ++f)
    if (Sprite* s = zorva::makeSpriteFromImage("coin_sequence/coin_" + std::to_string(f) + ".png"))
      turn.push_back(s->getSpriteFrame());
  std::mt19937& rng = engine::random::engine();
  std::uniform_int_distribution<int> u10(1, 10), spread(-50, 50);
  std::uniform_real_distribution<float> start(0, 0.2f);
  for (int i = 0; i < 15; ++i) {
    const float g = 10.f * static_cast<float>(i);
    // Each coin takes 0.04 s longer than the one before, plus 0.01 to 0.1 s at random, so they
    // arrive as a stream. With T = 0.8 the first needs 0.81 to 0.9 s and the last 1.37 to 1.46 s.
    const float F = 0.04f * static_cast<float>(i) + (T + 0.01f * static_cast<float>(u10(rng)));
    maxCoinFlight_ = std::max(maxCoinFlight_, F);
    const float H = static_cast<float>(spread(rng)), I = static_cast<float>(spread(rng));
    Sprite* coin = zorva::makeSpriteFromImage("coin_sequence/coin_1.png");
    if (!coin) continue;
    coin->setScale(0.75f);
    coin->setPosition(convertToNodeSpace(from));
    coin->setOpacity(0);
    addChild(coin, 100);
    // The spin is an action of its own, since an endless action cannot be a step of the flight's
    // sequence. Without frames the coin flies unturned.
    if (FrameAnimation* frames = turn.empty() ? nullptr : FrameAnimation::create(turn, 0.02f))
      coin->runAction(Sequence::create(DelayTime::create(start(rng)), RepeatForever::create(FrameAnimate::create(frames))));
    auto arrive = CallFunc::create([this, hud, i] {
      hud->showCollectAnim();
      Sounds::playEffect(Sounds::kCoinGet);
      // Only the first coin starts the sparkle at the counter. By the time it lands the loop has
      // ended, so maxCoinFlight_ already covers all the coins and the sparkle can last until about
      // the final arrivals.
      if (i != 0) return;
      if (auto* p = ParticleSystem::create("particle/coin_collect_hud.plist")) {
        p->setPosition(30, 43);
        p->setDuration(std::max(0.f, maxCoinFlight_ - 0.6f));
        p->setGlobalZOrder(10);
        hud->addChild(p);
      }
    });
    // The first 45 percent of F scatters the coin, the other 55 percent brings it to the counter;
    // with F = 1 that is 0.45 s and 0.55 s, after a fade-in of 0.1 s.
    coin->runAction(Sequence::create(
        FadeIn::create(0.1f),
        Spawn::create(MoveBy::create(0.45f * F, {g + H, g + I}), MoveBy::create(0.45f * F, {50, -50}),
                      ScaleTo::create(0.45f * F, 0.75f)),
        EaseSineIn::create(MoveTo::create(0.55f * F, convertToNodeSpace(target))), arrive,
        Spawn::create(FadeOut::create(0.2f), ScaleTo::create(0.2f, 0)), DelayTime::create(0.5f), RemoveSelf::create()));
  }
}

// Reveals the finished world's name, then opens the reward dialog. Its blocker stays through the
// dialog and is removed by recoverUI.
void JigsawScene::runPageFinishAnim() {
  addBlocker("map_blocker_world");
  onPageChanged();
  // The world's name is revealed from left to right through a growing stencil.
  ClippingNode* clip = nullptr;
  Node* stencil = nullptr;
  ParticleSystem* sweep = nullptr;
  float w = 0;
  if (labelName_) {
    // The label's scaled size plus a margin, so the stencil covers the whole name and the small
    // caption moved in with it.
    w = labelName_->getContentSize().width * labelName_->getScaleX() + 150;
    const float h = labelName_->getContentSize().height * labelName_->getScaleY() + 100;
    Sprite* board = Sprite::create("dialog/bg.png");
    stencil = board ? static_cast<Node*>(board) : Node::create();
    stencil->setContentSize({w, h});
    // With the anchor on the left edge, growing the horizontal scale uncovers the name from left
    // to right.
    stencil->setAnchorPoint({0, 0.5f});
    stencil->setPosition(0, h / 2);
    clip = ClippingNode::create(stencil);
    clip->setName("name_reveal");
    clip->setAlphaThreshold(0.5f);
    clip->setAnchorPoint({0.5f, 0.5f});
    clip->setContentSize({w, h});
    clip->setPosition(convertToNodeSpace(worldCentre(labelName_)) + Vec2(0, -12));
    addChild(clip, 100);
    // The labels have to be children of the clip to be cut by it. The reward step returns them to
    // the scene before removing the clip, otherwise they would leave with it while the members
    // still point at them.
    zorva::resetParent(labelName_, clip);
    if (labelStageSmall_) zorva::resetParent(labelStageSmall_, clip);
    sweep = ParticleSystem::create("particle/brick_done_light.plist");
    if (sweep) {
      sweep->setCascadeOpacityEnabled(true);
      sweep->setPosition(-20, h / 2);
      clip->addChild(sweep);
      // The sweep stays silent until the reveal begins; its sequence below restarts it after the
      // same 1.5 s.
      sweep->stopSystem();
    }
  }
  if (JigsawView* v = getCurrentJigsaw()) v->runFinishedAni();
  if (labelName_) labelName_->setVisible(true);
  if (labelStageSmall_) labelStageSmall_->setVisible(true);
  ChangePlayBtnSurfaceIfNeeded();
  auto reward = [this, clip] {
    if (clip) {
      if (labelName_) zorva::resetParent(labelName_, this);
      if (labelStageSmall_) zorva::resetParent(labelStageSmall_, this);
      clip->removeFromParent();
    }
    showBigPictureRewards(true);
  };
  // The scene keeps the time (wait 1.5 s, reveal in 0.8 s, wait 0.8 s), so the boxes come even
  // where the stencil is not drawn.
  scheduleOnce([reward](float) { reward(); }, 3.1f, "show_big_picture_rewards");
  if (!stencil) return;
  // The scale is zeroed only after the timer for the rewards is set, and the early return above
  // leaves that timer running when there is no name label.
  stencil->setScaleX(0);
  stencil->runAction(Sequence::create(DelayTime::create(1.5f), ScaleTo::create(0.8f, 1, 1)));
  // The sweep covers the stencil's width in the same 0.8 s, so it travels with the edge of the
  // reveal; a change to one duration needs the same change in the other.
  if (sweep)
    sweep->runAction(Sequence::create(DelayTime::create(1.5f), CallFunc::create([sweep] { sweep->resetSystem(); }),
                                      MoveBy::create(0.8f, {w, 0})));
}

// moveOn tells recoverUI whether to scroll to the next world and bring back the play button. A
// dialog that cannot be made goes straight to recoverUI, so the blocker is still lifted.
void JigsawScene::showBigPictureRewards(bool moveOn) {
  auto* dialog = zorva::show<BigPuzzleFinishRewardDialog>(false);
  if (!dialog) {
    recoverUI(moveOn);
    return;
  }
  // Its result, or its leaving the stage without one: the map goes on either way, once.
  recoverScheduled_ = false;
  auto recover = [this, moveOn] {
    // The result and the exit can both call this, and the flag lets only the first through. The
    // running test drops the call when the dialog leaves because the map itself is going.
    if (recoverScheduled_ || !isRunning()) return;
    recoverScheduled_ = true;
    scheduleOnce([this, moveOn](float) { recoverUI(moveOn); }, 0.2f, "recoverUI");
  };
  dialog->setCallback([recover](int) { recover(); });
  dialog->setOnExitCallback(recover);
}

// The map opens on the next world already, its play button in place: only the boxes come back.
void JigsawScene::resumeBigPictureRewards() {
  // Uses the same blocker name as runPageFinishAnim, so recoverUI releases the map on both paths.
  addBlocker("map_blocker_world");
  scheduleOnce([this](float) { showBigPictureRewards(false); }, 0.3f, "resume_big_picture_rewards");
}

void JigsawScene::recoverUI(bool moveOn) {
  // Cleared first, so that later coins, tiles and prompts take the ordinary path again.
  unlockPending_ = false;
  // After a kill the button was not lowered and the page is already the right one, so raising or
  // scrolling here would put both out of place.
  if (moveOn) {
    showPlayButton(2);
    moveToNextWorld();
  }
  if (eventOngoing()) {
    // The world blocker can go at once, because showMiniEventCollect adds its own in the same call
    // when there are tiles to fly.
    removeBlocker("map_blocker_world");
    showMiniEventCollect(1.5f);
  } else if (welcomeDue()) {
    scheduleOnce([this](float) { openMiniEventWelcome(); removeBlocker("map_blocker_world"); }, 0.6f,
                 "show_mini_event_open");
  } else {
    removeBlocker("map_blocker_world");
  }
}

void JigsawScene::showMiniEventCollect(float delay) {
  MiniEventManager* events = MiniEventManager::shared();
  const int k = events->getInJigsawCount();
  MiniEvent* event = events->getActiveEvent();
  // One flight at a time: the tiles stay stored until the flight counts them in.
  if (k == 0 || !event || getChildByName("mini_event_collect")) return;
  // The shade starts 0.3 s ahead so that it is dark when the icon appears. With a delay of 1.1 it
  // darkens from 0.8 to 1.1, holds until 1.9 and is gone at 2.2.
  const float x = std::max(0.f, delay);
  if (auto* shade = ColorLayer::create(Color4B(0, 0, 0, 0))) {
    addChild(shade, 500);
    shade->runAction(Sequence::create(DelayTime::create(std::max(0.f, x - 0.3f)), FadeTo::create(0.3f, 136),
                                      DelayTime::create(0.8f), FadeOut::create(0.3f), RemoveSelf::create()));
  }
  // Without its picture the tiles still fly as an empty sprite, so the count still goes in.
  Sprite* icon = zorva::makeSpriteFromImage(minievent::kTileIcon);
  if (!icon) icon = Sprite::create();
  icon->setName("mini_event_collect");
  icon->setScale(0);
  const Size visible = Director::getInstance()->getVisibleSize();
  icon->setPosition(visible.width / 2, visible.height / 2 + 100);
  addChild(icon, 600);
  const Size s = icon->getContentSize();
  const Vec2 centre(s.width / 2, s.height / 2);
  Label* count = zorva::makeBoldLabel(icon, std::to_string(k), 70, Color4B::WHITE);
  if (count) {
    count->enableOutline({82, 11, 13, 255}, 2);
    count->setPosition(centre + Vec2(0, -120));
    count->setOpacity(0);
  }
  Sprite* light = zorva::makeSpriteFromImage("common/img_light.png");
  if (light) {
    light->setPosition(centre);
    icon->addChild(light, -1);
  }
  // The tiles go to the event's picture when the scene shows one, else to the event's button.
  Node* goal = child(this, "event_theme_img");
  if (!goal) goal = eventStateButton_;
  // Without a goal the icon's own position is the target: it shrinks where it stands and the tiles
  // are still counted.
  const Vec2 target = goal ? convertToNodeSpace(worldCentre(goal)) : icon->getPosition();
  // Added before the delay begins, so the wait is covered too; collectIntoProgress removes it.
  addBlocker("map_blocker_event");
  // The sound names are copied now, so the callbacks need not touch the event, which may no longer
  // be active when they run.
  const std::string showSound = event->getSoundEffect(MiniEvent::kSoundDoneShow);
  const std::string collectSound = event->getSoundEffect(MiniEvent::kSoundDoneCollect);
  auto pooled = [](const char* file, Node* parent, int z) {
    auto* p = dynamic_cast<ParticleSystem*>(zorva::ZorvaCache::getParticle(file));
    if (!p || !parent) return;
    const Size ps = parent->getContentSize();
    p->setPosition(ps.width / 2, ps.height / 2);
    p->setAutoRemoveOnFinish(true);
    parent->addChild(p, z);
  };
  // From its appearance the icon takes 0.24 s to pop, 0.6 s to be read and 0.3 s to fly, so the
  // tiles are counted 1.14 s after the delay. The labels fade as the flight starts.
  icon->runAction(Sequence::create(
      DelayTime::create(x), CallFunc::create([count, showSound] {
        if (count) count->runAction(FadeIn::create(0.1f));
        Sounds::playEffect(showSound);
      }),
      ScaleTo::create(0.18f, 1.1f), ScaleTo::create(0.06f, 0.9f),
      CallFunc::create([icon, pooled] { pooled("particle/event_collect_done_show.plist", icon, -1); }),
      DelayTime::create(0.6f), CallFunc::create([light, count] {
        for (Node* n : {static_cast<Node*>(light), static_cast<Node*>(count)})
          if (n) n->runAction(Sequence::create(FadeOut::create(0.1f), RemoveSelf::create()));
      }),
      Spawn::create(ScaleTo::create(0.25f, 0.6f), EaseCubicIn::create(MoveTo::create(0.3f, target))),
      CallFunc::create([this, collectSound, pooled] {
        collectIntoProgress();
        Sounds::playEffect(collectSound);
        if (Node* theme = child(this, "event_theme_img")) pooled("particle/event_collect_done.plist", theme, 0);
      }),
      DelayTime::create(0.1f), FadeOut::create(0.1f), RemoveSelf::create()));
}

// The end of the collection flight: the tiles are counted into the event's progress; once its
// bar has run (and any stage it filled was claimed) the finish or a prompt may follow.
void JigsawScene::collectIntoProgress() {
  MiniEventManager* events = MiniEventManager::shared();
  // The count is read again at landing rather than carried over from the start of the flight, so
  // it is the amount stored at this moment that goes in.
  const int k = events->getInJigsawCount();
  if (k == 0 || !events->getActiveEvent()) {
    removeBlocker("map_blocker_event");
    return;
  }
  // The blocker is released inside this callback, so the map stays covered while the bar runs.
  events->updateProgress(child(this, "event_progress_bg"), k, [this] {
    removeBlocker("map_blocker_event");
    // At most one prompt opens, with sign-in ahead of rating. It is shared by the branch without a
    // finish and the branch that waits for the finish dialog.
    auto prompt = [this] {
      if (signInReady())
        openSignInGuide();
      else if (canShowRateUs())
        showRateUs();
    };
    MiniEvent* event = MiniEventManager::shared()->getActiveEvent();
    if (!event || !event->shouldShowEventFinish()) {
      prompt();
      return;
    }
    // The prompts wait for the finish dialog to leave; without it they come at once.
    Node* finish = MiniEventManager::shared()->showEventFinish(0.2f);
    if (eventStateButton_)
      eventStateButton_->runAction(Sequence::create(FadeOut::create(0.1f), Hide::create()));
    // The extra reference keeps the scene alive as long as the dialog holds the callback, and the
    // running test stops a prompt from opening on a map the player has left.
    if (finish)
      finish->setOnExitCallback([this, keep = RefPtr<Node>(this), prompt] {
        if (isRunning()) prompt();
      });
    else
      prompt();
  });
  // Comes after updateProgress has been given k, so the full count reaches the bar before this
  // call passes 0.
  events->needGetInJigsaw(0);
}
