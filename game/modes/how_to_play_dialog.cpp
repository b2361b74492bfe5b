/*
 * Plays the how-to-play tutorial as looping pages acted out on a small board of real tiles. A page
 * change calls resetStep, which cancels actions and keyed timers and drops the pointers into the
 * old board, and then showStep, which lays the new board and starts that page's demo. Pages 1 and
 * 2 repeat one action, page 4 is driven by update, and the others replay themselves by calling the
 * same two methods from a zero-delay timer. finger_, pathNode_, bombNode_, bombTimer_, overImage_
 * and demoTiles_ point at nodes in the scene, so they have to be cleared whenever those nodes go.
 */
#include "game/modes/how_to_play_dialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/resource_manager.h"
#include "app/settings.h"
#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/actions/frame_animate.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/render/particle_system.h"
#include "engine/render/progress_timer.h"
#include "engine/render/sprite.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/util/nodes.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/text/label_factory.h"
#include "framework/ui/widgets/spine_animation.h"
#include "game/play/tile_sprite.h"
#include "game/skins/skin_manager.h"

using namespace engine;

namespace {

// The tutorial's sheet, and the board's, whose pictures (path lines, bursts, the tiles'
// selection, the tool buttons) the demo draws too: held while the dialog is open, so the demo
// never depends on the scene it opens over.
const std::vector<std::string> kSheets = {"res/tutorial", "res/game"};
const Size kPanelSize{640, 784};

// The 5 x 3 demo board by cell (0 = empty), its pairs and the page 7 moves.
constexpr std::array<int, 15> kHowToPlayBoard = {0, 21, 4, 0, 0, 21, 15, 10, 15, 6, 6, 0, 0, 10, 4};
const Size kBoardPitch{95, 97.2f};
constexpr int kMatchFirst = 7, kMatchSecond = 13;  // type 10, one turn at cell 12
// Indexed by page_ - 1. Page 1 uses cells 10 and 9, two tiles of type 6; page 2 uses cells 8 and
// 6, two of type 15 with the tile in cell 7 between them.
constexpr std::array<std::array<int, 2>, 2> kHowToPlayWrongPairs = {{{10, 9}, {8, 6}}};
// The two type 6 tiles that the rockets fly to on page 3.
constexpr std::array<int, 2> kHowToPlayClearPair = {9, 10};
constexpr std::array<int, 4> kHowToPlayBombBoard = {17, 16, 15, 18};
const Size kBombPitch{85, 87};
constexpr int kBombCell = 3;
// Entry i is the cell to which the tile of cell i moves: 1 goes to 7, 7 goes to 14, and 2 stays.
// The targets are the ten occupied cells again, each used once, so no two tiles land together; a 0
// stands at the empty cells.
constexpr std::array<int, 15> kHowToPlayRefreshCells = {0, 7, 2, 0, 0, 9, 1, 14, 10, 8, 13, 0, 0, 5, 6};
// Seconds each tool is given to play before its page restarts, in page order from 5 to 8.
constexpr std::array<float, 4> kHowToPlayToolTimes = {2.4f, 1.2f, 1.5f, 3.4f};
constexpr float kBombCountdown = 1.5f;

// Every keyed step a page may leave pending: a page change cancels them all.
constexpr const char* kPageKeys[] = {"show_bomb_animation", "click", "remove_spine", "show_how_to_play",
                                     "resume", "clear_dismissed_tile", "restart_page"};

// A demo picture; a blank sprite where the picture is missing (logged once by the loader), so
// the demo still runs its steps.
Sprite* picture(const std::string& name) {
  Sprite* s = zorva::makeSpriteFromImage(name);
  return s ? s : Sprite::create();
}

ActionInterval* tap(float frame) {
  // Without the finger frames a plain wait takes their place, so the later steps of a sequence
  // keep their time: tap(0.15f) waits 0.6 s.
  FrameAnimation* anim = zorva::createAnimation("tutorial/finger%d.png", 1, 4, frame);
  return anim ? static_cast<ActionInterval*>(FrameAnimate::create(anim)) : DelayTime::create(4 * frame);
}

}  // namespace

HowToPlayDialog::~HowToPlayDialog() = default;

bool HowToPlayDialog::init() {
  // Requested before the popup is built, since the demo's pictures come from these sheets.
  // sheetHeld_ records the request so that it is released once, here on failure or in onExit.
  ResourceManager::shared()->requestResources(kSheets);
  sheetHeld_ = true;
  // The layout brings its own close button.
  showCloseButton = false;
  setName("how_to_play");
  if (!PopupBase::init(kPanelSize, 0)) {
    // A dialog that failed its init never enters the scene, so onExit would not release them.
    ResourceManager::shared()->releaseResources(kSheets);
    sheetHeld_ = false;
    return false;
  }
  if (frame) frame->setPositionY(frame->getPosition().y + 20);
  setTitle(zorva::L_STR("HOW TO PLAY"));
  return true;
}

bool HowToPlayDialog::init(int teachType) {
  if (!init()) return false;
  // Has to be set before showStep, which reads it to decide on the page buttons. resetStep then
  // clears any page the plain init left playing.
  teachType_ = teachType;
  if (Node* counter = child("page_index")) counter->setVisible(false);
  page_ = teachType == kTeachRocket ? kRocketPage : (teachType == kTeachBomb ? kBombPage : kFirstToolPage);
  resetStep();
  showStep(page_);
  return true;
}

void HowToPlayDialog::makeContent() {
  content = zorva::makeNodeWithXml(nullptr, "layout/how_to_play.xml", nlohmann::json::object());
  if (!content) {
    engine::log("[HowToPlay] layout/how_to_play.xml cannot be built; the dialog shows no page");
    content = Node::create();
  }
  descLabel_ = zorva::findChildById<Label>(content, "desc");
  tileArea_ = zorva::findChildById<Node>(content, "tile_area");
  // The page code uses tileArea_ without testing it, so a layout that lacks the node gets an empty
  // one.
  if (!tileArea_) {
    tileArea_ = Node::create();
    content->addChild(tileArea_);
  }
  // Holds the wand lights that fly from the tool button to a tile. It is not under tileArea_, so
  // clearing the board does not empty it; showStep does that.
  effectLayer_ = Node::create();
  effectLayer_->setName("effect_layer");
  addChild(effectLayer_, 100);
  page_ = 1;
  showStep(1);
  if (auto* b = zorva::findChildById<zorva::FlatButton>(content, "btn_next")) b->setCallBack([this] { nextPage(); });
  if (auto* b = zorva::findChildById<zorva::FlatButton>(content, "btn_prev")) b->setCallBack([this] { prevPage(); });
  if (auto* b = zorva::findChildById<zorva::FlatButton>(content, "btn_close"))
    b->setCallBack([this] {
      dismiss();
      notifyCallback(0);
    });
}

void HowToPlayDialog::onExit() {
  PopupBase::onExit();
  // The flag keeps a second exit, or an exit after a failed init, from releasing sheets that are
  // no longer held.
  if (sheetHeld_) ResourceManager::shared()->releaseResources(kSheets);
  sheetHeld_ = false;
}

Node* HowToPlayDialog::child(const std::string& id) const {
  return content ? zorva::findChildById<Node>(content, id) : nullptr;
}

// ---- Pages

void HowToPlayDialog::nextPage() {
  if (auto* next = child("btn_next")) {
    if (Node* light = next->getChildByName("next_light")) {
      // The first press ends the hint for good: the setting stops addNextBtnLight from showing it
      // again. The pulse may have stopped anywhere between 0.8 and 1.2, so the scale is put back
      // by hand.
      Settings::set(Settings::kHowToPlayFirstShowLight, false);
      next->stopAllActions();
      next->setScale(1);
      light->removeFromParent();
    }
  }
  if (page_ > kPages - 1) return;
  resetStep();
  showStep(page_ + 1);
}

void HowToPlayDialog::prevPage() {
  if (page_ <= 1) return;
  resetStep();
  showStep(page_ - 1);
}

void HowToPlayDialog::resetStep() {
  // Goes before the board is cleared. The finger may hang on the tools node, which
  // removeAllChildren below does not reach, or on tileArea_, where clearing first would leave
  // finger_ pointing at a removed sprite.
  dismissFinger();
  if (tileArea_) {
    tileArea_->stopAllActions();
    tileArea_->removeAllChildren();
  }
  // These nodes were under tileArea_ and have just been removed, so the pointers must not outlive
  // them.
  pathNode_ = nullptr;
  bombNode_ = nullptr;
  bombTimer_ = nullptr;
  overImage_ = nullptr;
  demoTiles_.clear();
  unscheduleUpdate();
  // The callbacks work on whatever page is current when they fire, so one left pending would act
  // on the next page's board.
  for (const char* key : kPageKeys) unschedule(key);
  // The timer that restores a dimmed icon was just cancelled, so it is restored here. toolIcon
  // goes by page_, which is why resetStep has to run before showStep changes the page.
  if (Node* icon = child(toolIcon())) icon->setOpacity(255);
  bombElapsed_ = 0;
  if (Node* tools = child("tools")) tools->setVisible(false);
}

void HowToPlayDialog::showStep(int b) {
  const int p = std::clamp(b, 1, kPages);
  page_ = p;
  resetCells_.clear();
  // The bomb page lays its own 2 x 2 board in initTileWithBomb.
  if (p != kBombPage) initTile();
  Node* prev = child("btn_prev");
  Node* next = child("btn_next");
  // A dialog that teaches the rocket or the bomb stays on its one page, so neither button is
  // offered.
  if (teachType_ == kTeachRocket || teachType_ == kTeachBomb) {
    if (prev) prev->setVisible(false);
    if (next) next->setVisible(false);
  } else {
    // With kTeachAll the tour begins at the first tool page, and going back past it is not
    // offered.
    const int firstPage = teachType_ == kTeachAll ? kFirstToolPage : 1;
    if (prev) prev->setVisible(p > firstPage);
    if (next) next->setVisible(p < kPages);
  }
  if (auto* counter = dynamic_cast<Label*>(child("page_index"))) counter->setString(std::to_string(p) + "/8");
  for (const char* id : {"wand_name", "change_name", "refresh_name", "hint_name"})
    if (Node* n = child(id)) n->setVisible(false);
  if (effectLayer_) effectLayer_->removeAllChildren();
  // Needs the board laid by initTile, since the bomb hangs on a tile. The countdown is not started
  // on this page, so the ring stays at its initial 100.
  if (p == kFirstToolPage) createBomb(kMatchFirst);
  switch (p) {
    case 1:
    case 2: showPathAnimation(); break;
    case kRocketPage: showHammerTutorial(); break;
    case kBombPage: initTileWithBomb(); break;
    case kFirstToolPage:
      addNextBtnLight();
      showToolUseAnimation();
      break;
    default: showToolUseAnimation(); break;
  }
}

Vec2 HowToPlayDialog::getTilePosition(int cell) const {
  Size area = tileArea_ ? Size{tileArea_->getContentSize().width * tileArea_->getScaleX(),
                               tileArea_->getContentSize().height * tileArea_->getScaleY()}
                        : Director::getInstance()->getVisibleSize();
  // Guards the division below for a call made before a board has been laid.
  if (demoCols_ <= 0) return {};
  const float w = demoPitch_.width, h = demoPitch_.height;
  const int col = cell % demoCols_, row = cell / demoCols_;
  // Centre of the cell, with the whole board centred in the area. For five columns of 95 in an
  // area 600 wide the margin is (600 - 475) / 2 = 62.5, and column 2 lands at 62.5 + 190 + 47.5 =
  // 300, the middle.
  return {(area.width - demoCols_ * w) / 2 + col * w + w / 2, (area.height - demoRows_ * h) / 2 + row * h + h / 2};
}

TileSprite* HowToPlayDialog::demoTile(int cell) const {
  // Null for an empty cell as well as for one outside the board, so callers need a single test.
  return cell >= 0 && cell < static_cast<int>(demoTiles_.size()) ? demoTiles_[static_cast<size_t>(cell)] : nullptr;
}

void HowToPlayDialog::layBoard(const int* types, int cols, int rows, const Size& pitch) {
  demoCols_ = cols;
  demoRows_ = rows;
  demoPitch_ = pitch;
  // One entry per cell, null where empty, so an index into demoTiles_ is the cell number. The grid
  // fields above must be set first, because getTilePosition reads them.
  demoTiles_.assign(static_cast<size_t>(cols * rows), nullptr);
  for (int i = 0; i < cols * rows; ++i) {
    if (types[i] == 0) continue;
    TileSprite* t = zorva::make<TileSprite>(nullptr, types[i], demoPitch_.width);
    if (!t) continue;
    t->setPosition(getTilePosition(i));
    tileArea_->addChild(t, 10);
    demoTiles_[static_cast<size_t>(i)] = t;
  }
}

void HowToPlayDialog::initTile() { layBoard(kHowToPlayBoard.data(), 5, 3, kBoardPitch); }

void HowToPlayDialog::initTileWithBomb() {
  layBoard(kHowToPlayBombBoard.data(), 2, 2, kBombPitch);
  if (descLabel_) {
    descLabel_->setString(zorva::L_STR("BOMB_DESC"));
    descLabel_->setVisible(true);
  }
  createBomb(kBombCell);
  // Gives the reader half a second before the countdown starts; the key lets resetStep cancel it.
  scheduleOnce([this](float) { scheduleUpdate(); }, 0.5f, "show_how_to_play");
}

// ---- Pages 1 and 2: a match and the pairs the rule refuses

void HowToPlayDialog::showPathAnimation() {
  if (descLabel_) {
    descLabel_->setString(zorva::L_STR(page_ == 1 ? "WRONG_MATCH" : "WRONG_MATCH_BARRIER"));
    descLabel_->setVisible(true);
  }
  const auto& wrong = kHowToPlayWrongPairs[static_cast<size_t>(page_ - 1)];
  // The pair is copied into the callbacks, which run long after this method has returned.
  auto missFinger = CallFunc::create([this, wrong] { showFingerAnimation(getTilePosition(wrong[1]), getTilePosition(wrong[0])); });
  auto missPath = CallFunc::create([this, wrong] {
    drawWrongPath();
    fadePathNode(1.f);
    for (int c : wrong)
      if (TileSprite* t = demoTile(c)) t->shake();
    // Page 1 brings back the pair it matched earlier in the cycle. The fade and the clearing of
    // the list end 1.2 s after the wrong path appears, inside the 1.5 s that close the cycle. Page
    // 2 dismisses no tile, so its list is empty.
    scheduleOnce([this](float) { resumeCell(); }, 1.f, "resume");
  });
  ActionInterval* cycle = nullptr;
  if (page_ == 1) {
    auto matchFinger = CallFunc::create([this] { showFingerAnimation(getTilePosition(kMatchSecond), getTilePosition(kMatchFirst)); });
    auto matchPath = CallFunc::create([this] {
      drawCorrectPath();
      fadePathNode(0.1f);
      dismissTile(kMatchFirst);
      dismissTile(kMatchSecond);
    });
    cycle = Sequence::create(DelayTime::create(0.2f), matchFinger, DelayTime::create(1.3f), matchPath, DelayTime::create(1.f),
                             missFinger, DelayTime::create(1.3f), missPath, DelayTime::create(1.5f));
  } else {
    cycle = Sequence::create(DelayTime::create(0.2f), missFinger, DelayTime::create(1.3f), missPath, DelayTime::create(1.5f));
  }
  // One round takes 5.3 s on page 1 (0.2 + 1.3 + 1 + 1.3 + 1.5) and 3 s on page 2. It runs on
  // tileArea_, so resetStep ends it by stopping that node's actions.
  tileArea_->runAction(RepeatForever::create(cycle));
}

void HowToPlayDialog::fadePathNode(float wait) {
  if (!pathNode_) return;
  // Remembers the node being faded, since pathNode_ may point to a newer path by the time the fade
  // ends; the pointer is cleared only if it still names this one.
  Node* n = pathNode_;
  n->runAction(Sequence::create(DelayTime::create(wait), FadeOut::create(0.1f), CallFunc::create([this, n] {
                                  if (pathNode_ == n) pathNode_ = nullptr;
                                }),
                                RemoveSelf::create(true)));
}

void HowToPlayDialog::resumeCell() {
  for (int c : resetCells_)
    if (TileSprite* t = demoTile(c)) t->runAction(FadeIn::create(0.2f));
  scheduleOnce([this](float) { resetCells_.clear(); }, 0.2f, "clear_dismissed_tile");
}

void HowToPlayDialog::showFingerAnimation(const Vec2& from, const Vec2& to) {
  // Holds the finger picture off the cell centre so that it does not cover the tile: 38 across and
  // -38.88 up on the 95 x 97.2 board.
  const Vec2 f{0.4f * demoPitch_.width, -0.4f * demoPitch_.height};
  if (!finger_) {
    finger_ = picture("tutorial/finger1.png");
    if (!finger_) return;
    finger_->setName("demo_finger");
    tileArea_->addChild(finger_, 100);
  }
  // A finger left from the previous gesture is reused. Its old sequence must stop first, or that
  // sequence's last steps would remove it in the middle of the new one.
  finger_->stopAllActions();
  finger_->setPosition(from + f);
  finger_->setOpacity(0);
  finger_->setScale(0.8f);
  finger_->runAction(Sequence::create(FadeIn::create(0.2f), tap(0.15f), MoveTo::create(0.25f, to + f), tap(0.15f),
                                      FadeOut::create(0.1f), fingerLeaves()));
}

void HowToPlayDialog::dismissFinger() {
  if (!finger_) return;
  finger_->stopAllActions();
  finger_->removeFromParent();
  finger_ = nullptr;
}

FiniteTimeAction* HowToPlayDialog::fingerLeaves() {
  // The finger's own last steps: it forgets itself, then goes.
  Sprite* f = finger_;
  // The pointer is cleared before the sprite is removed, and only if it still names this finger.
  return Sequence::create(CallFunc::create([this, f] {
                            if (finger_ == f) finger_ = nullptr;
                          }),
                          RemoveSelf::create(true));
}

void HowToPlayDialog::drawCorrectPath() {
  // drawLine and drawTurn add to pathNode_, so it has to exist before either is called.
  pathNode_ = Node::create();
  pathNode_->setName("demo_path");
  tileArea_->addChild(pathNode_, 20);
  const Vec2 a = getTilePosition(kMatchFirst);
  const Vec2 b = getTilePosition(kMatchSecond);
  // The corner takes its x from cell 7 (column 2) and its y from cell 13 (row 2), which is the
  // empty cell 12.
  drawLine(a, {a.x, b.y}, true);
  drawLine({a.x, b.y}, b, true);
  drawTurn({a.x, b.y}, true, -1);
  // Done after the children are added, so that the fade of the path node reaches each line and
  // point.
  zorva::enableCascadeOpacityRecursively(pathNode_);
}

void HowToPlayDialog::drawWrongPath() {
  pathNode_ = Node::create();
  pathNode_->setName("demo_wrong_path");
  tileArea_->addChild(pathNode_, 20);
  const auto& pair = kHowToPlayWrongPairs[static_cast<size_t>(page_ - 1)];
  const Vec2 b = getTilePosition(pair[0]);
  const Vec2 c = getTilePosition(pair[1]);
  const float w = demoPitch_.width, h = demoPitch_.height;
  auto cross = [this](const Vec2& at) {
    if (Sprite* s = picture("tutorial/img_false.png")) {
      s->setPosition(at);
      pathNode_->addChild(s);
    }
  };
  if (page_ == 1) {
    // The route leaves cell 10 (column 0, row 2) to column -0.65, runs 2.65 rows to row -0.65,
    // then 4.65 columns to column 4, that of cell 9, and ends there in row 1. That makes three
    // corners, which are drawn numbered to show why the match is refused.
    const Vec2 q1{b.x - 0.65f * w, b.y};
    const Vec2 q2{q1.x, b.y - 2.65f * h};
    const Vec2 q3{q1.x + 4.65f * w, q2.y};
    drawLine(b, q1, false);
    drawLine(q1, q2, false);
    drawLine(q2, q3, false);
    drawLine(q3, c, false);
    cross((q2 + q3) / 2.f);
    drawTurn(q1, false, 1);
    drawTurn(q2, false, 2);
    drawTurn(q3, false, 3);
  } else {
    drawLine(b, c, false);
    // Cells 8 and 6 share a row, so the cross falls on cell 7, the tile that blocks the way.
    cross((b + c) / 2.f);
  }
  drawTurn(b, false, -1);
  drawTurn(c, false, -1);
  zorva::enableCascadeOpacityRecursively(pathNode_);
}

void HowToPlayDialog::drawLine(const Vec2& a, const Vec2& b, bool right) {
  // Lines run along an axis: equal x picks the vertical picture, and anything else is laid as a
  // horizontal line by its difference in x.
  const bool vertical = a.x == b.x;
  const char* image = vertical ? (right ? "game/pzline_vertical.png" : "tutorial/line_vertical_false.png")
                               : (right ? "game/pzline_horizon.png" : "tutorial/line_horizontal_false.png");
  const Rect insets = vertical ? (right ? Rect{9, 10, 2, 2} : Rect{8, 4, 1, 1}) : (right ? Rect{10, 9, 2, 2} : Rect{4, 8, 1, 1});
  NineSliceSprite* line = zorva::makeNineSliceFromImage(image, insets);
  if (!line) return;
  line->setContentSize(vertical ? Size{18, std::fabs(a.y - b.y)} : Size{std::fabs(a.x - b.x), 18});
  line->setPosition((a + b) / 2.f);
  pathNode_->addChild(line);
}

void HowToPlayDialog::drawTurn(const Vec2& p, bool right, int number) {
  Sprite* s = picture(right ? "game/pzline_point.png" : "tutorial/img_false_circle.png");
  if (!s) return;
  s->setPosition(p);
  pathNode_->addChild(s);
  // Corners of a correct path and the ends of a wrong one are dots as wide as the line, 18 units.
  // A numbered corner keeps the picture's own size to leave room for the figure.
  if (right || number == -1) {
    s->setContentSize({18, 18});
    return;
  }
  s->setName("demo_turn");
  if (Label* l = zorva::makeLabel(s, std::to_string(number), 36, Color4B::WHITE))
    l->setPosition(s->getContentSize().width / 2, s->getContentSize().height / 2);
}

void HowToPlayDialog::dismissTile(int cell) {
  TileSprite* t = demoTile(cell);
  if (!t) return;
  // The tile is faded and stays on the board, so resumeCell can fade it back in; resetCells_
  // records which cells to restore.
  t->runAction(FadeOut::create(0.2f));
  t->dismissSelectedAnimation();
  resetCells_.push_back(cell);
  Node* burst = Node::create();
  tileArea_->addChild(burst, 200);
  const Vec2 at = getTilePosition(cell);
  const float s = t->getScale();
  if (Sprite* bg = zorva::makeSpriteFromImage("game/merge2/merge_bg.png")) {
    bg->setPosition(at);
    bg->setScale(s);
    burst->addChild(bg);
    bg->runAction(Sequence::create(Spawn::create(ScaleTo::create(0.35f, 1.5f * s), FadeOut::create(0.35f)), RemoveSelf::create(true)));
  }
  if (Sprite* light = zorva::makeSpriteFromImage("game/merge2/merge_light.png")) {
    light->setPosition(at);
    light->setScale(0.8f * s);
    burst->addChild(light);
    light->runAction(Sequence::create(Spawn::create(ScaleTo::create(0.35f, 3 * s), FadeOut::create(0.35f)), RemoveSelf::create(true)));
  }
  if (ParticleSystem* p = ParticleSystem::create("particle/merge_particle_0.plist")) {
    p->setAutoRemoveOnFinish(true);
    p->setPosition(at);
    burst->addChild(p);
  }
  // Outlasts the 0.35 s pictures and then takes the whole burst away, including any particles
  // still in it.
  burst->runAction(Sequence::create(DelayTime::create(1.f), RemoveSelf::create(true)));
}

// ---- Page 3: the rocket

void HowToPlayDialog::showHammerTutorial() {
  if (descLabel_) {
    descLabel_->setString(zorva::L_STR("HAMMER_DESC"));
    descLabel_->setVisible(true);
  }
  if (TileSprite* t = demoTile(kMatchFirst))
    if (Sprite* rocket = picture("game/cube_rocket.png")) {
      rocket->setName("demo_rocket");
      rocket->setAnchorPoint({1, 0});
      rocket->setPosition(1.8f * demoPitch_.width, 0);
      rocket->setScale(0.75f);
      t->addChild(rocket);
      // The two moves cancel out, so the rocket bobs without drifting however long the page stays
      // open.
      rocket->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.8f, {0, 20}), MoveBy::create(0.8f, {0, -20}))));
    }
  scheduleOnce([this](float) { showHammerAnimation(); }, 0.5f, "show_how_to_play");
}

void HowToPlayDialog::showHammerAnimation() {
  const Vec2 f{0.4f * demoPitch_.width, -0.4f * demoPitch_.height};
  const Vec2 p7 = getTilePosition(kMatchFirst) + f;
  const Vec2 p13 = getTilePosition(kMatchSecond) + f;
  if (!finger_) {
    finger_ = picture("tutorial/finger1.png");
    if (!finger_) return;
    finger_->setName("demo_finger");
    tileArea_->addChild(finger_, 300);
  }
  finger_->setOpacity(0);
  finger_->setScale(0.8f);
  // Starts 100 units off and is moved by the same amount while fading in, so it arrives exactly at
  // the first tile.
  finger_->setPosition(p7 + Vec2{0, -100});
  // The finger has no leaving step here because resetStep removes it when the page restarts. The
  // closing 2.2 s leave room for the rockets, which need 1.07 s to hit and then 0.2 s for their
  // tiles to fade.
  finger_->runAction(Sequence::create(
      Spawn::create(FadeIn::create(0.2f), MoveBy::create(0.3f, {0, 100})), tap(0.1f), CallFunc::create([this] {
        if (TileSprite* t = demoTile(kMatchFirst)) t->showSelectedAnimation(tileArea_, true);
      }),
      EaseSineIn::create(MoveTo::create(0.45f, p13)), tap(0.1f), CallFunc::create([this] {
        if (TileSprite* t = demoTile(kMatchFirst)) t->setGlow(false);
        drawCorrectPath();
        fadePathNode(0.1f);
        dismissTile(kMatchFirst);
        dismissTile(kMatchSecond);
        for (int c : kHowToPlayClearPair) clearTile(c);
      }),
      FadeOut::create(0.2f), Place::create(p7), DelayTime::create(2.f), CallFunc::create([this] {
        // The page plays again from its start, once this action has ended.
        scheduleOnce([this](float) {
          resetStep();
          showStep(page_);
        }, 0, "restart_page");
      })));
}

void HowToPlayDialog::clearTile(int cell) {
  TileSprite* t = demoTile(cell);
  if (!t) return;
  Sprite* rocket = picture("game/cube_rocket.png");
  if (!rocket) {
    dismissTile(cell);
    return;
  }
  const Vec2 target = getTilePosition(cell);
  rocket->setName("demo_rocket_flight");
  rocket->setAnchorPoint({1, 0});
  // Starts half a pitch off the centre of cell 7 on both axes, where the matched rocket tile is
  // fading out.
  rocket->setPosition(getTilePosition(kMatchFirst) + Vec2{demoPitch_.width / 2, -demoPitch_.height / 2});
  rocket->setScale(t->baseScale * 0.7f);
  rocket->setOpacity(0);
  tileArea_->addChild(rocket, 102);
  // Fades in, flies over while growing by half, draws back by 40 degrees and swings 80 the other
  // way. The blow falls at 1.07 s (0.2 + 0.2 + 0.3 + 0.15 + 0.15 + 0.07), and that is when the
  // tile goes.
  rocket->runAction(Sequence::create(
      FadeIn::create(0.2f), DelayTime::create(0.2f),
      Spawn::create(MoveTo::create(0.3f, {target.x + 0.7f * demoPitch_.width, target.y - 0.1f * demoPitch_.height}),
                    ScaleBy::create(0.3f, 1.5f)),
      Spawn::create(RotateBy::create(0.15f, 40), MoveBy::create(0.15f, {10, 10})), DelayTime::create(0.15f),
      Spawn::create(RotateBy::create(0.07f, -80), MoveBy::create(0.07f, {-10, -10})), CallFunc::create([this, cell] {
        // The callback keeps the cell and looks the tile up again, so it does not rely on a
        // pointer taken before the flight.
        if (TileSprite* hit = demoTile(cell)) playSpineOnce(tileArea_, "hammer", getTilePosition(cell), hit->baseScale, 200);
        dismissTile(cell);
      }),
      RemoveSelf::create(true)));
}

// ---- Page 4: the bomb

void HowToPlayDialog::createBomb(int cell) {
  TileSprite* t = demoTile(cell);
  if (!t) return;
  bombNode_ = Node::create();
  bombNode_->setName("demo_bomb");
  bombNode_->setPosition(2 * demoPitch_.width, 0);
  // Lets the fades that update runs on this node reach both the bomb and its ring.
  bombNode_->setCascadeOpacityEnabled(true);
  t->addChild(bombNode_);
  if (Sprite* bomb = picture("game/cube_bomb.png")) {
    bomb->setScale(0.6f);
    bomb->setAnchorPoint({1, 0});
    bombNode_->addChild(bomb, 100);
    bomb->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.6f, 0.6f), ScaleTo::create(0.6f, 0.8f))));
  }
  if (Sprite* ring = picture("game/bomb_progress.png")) {
    bombTimer_ = ProgressTimer::create(ring);
    if (bombTimer_) {
      bombTimer_->setType(ProgressTimer::Type::Radial);
      bombTimer_->setReverseDirection(true);
      // The ring starts full; update begins filling it from zero once the countdown runs.
      // bombTimer_ stays null if the ring cannot be made, and its users test for that.
      bombTimer_->setPercentage(100);
      bombTimer_->setAnchorPoint({1, 0});
      bombNode_->addChild(bombTimer_);
    }
  }
}

void HowToPlayDialog::update(float dt) {
  bombElapsed_ += dt;
  // Fills the ring in step with the countdown: 0.75 s of 1.5 gives 50. The lower bound holds it at
  // 0 while the elapsed time is still negative.
  if (bombTimer_) bombTimer_->setPercentage(std::max(0.f, bombElapsed_) * 100 / kBombCountdown);
  if (bombElapsed_ <= kBombCountdown) return;
  // Updates stop during the explosion; otherwise the next countdown would run behind it.
  unscheduleUpdate();
  // Later rounds begin with half a second at zero, so the bomb has faded back in before the ring
  // starts to move.
  bombElapsed_ = -0.5f;
  if (bombTimer_) bombTimer_->setPercentage(0);
  showExplode();
  if (bombNode_) bombNode_->runAction(FadeOut::create(0.2f));
  // Undoes the explosion after 1.8 s: the countdown resumes, the bomb returns, the end picture
  // fades and the tiles lose their grey. The key is among those resetStep cancels, so this does
  // not run after a page change.
  scheduleOnce(
      [this](float) {
        scheduleUpdate();
        if (bombNode_) bombNode_->runAction(FadeIn::create(0.2f));
        if (overImage_) overImage_->runAction(FadeOut::create(0.2f));
        for (TileSprite* t : demoTiles_)
          if (t) t->runAction(TintTo::create(0.2f, 255, 255, 255));
      },
      1.8f, "show_bomb_animation");
}

void HowToPlayDialog::showExplode() {
  if (TileSprite* t = demoTile(kBombCell))
    playSpineOnce(t, "bomb", {demoPitch_.width, demoPitch_.height}, t->getScale() * 4, 200);
  // Created on the first explosion and reused by the later ones on the same page; it is only faded
  // out between rounds.
  if (!overImage_) {
    overImage_ = picture("tutorial/img_over.png");
    if (overImage_) {
      overImage_->setName("demo_over");
      overImage_->setOpacity(0);
      const Size s = tileArea_->getContentSize();
      overImage_->setPosition(s.width / 2, s.height / 2);
      tileArea_->addChild(overImage_, 400);
    }
  }
  if (overImage_) overImage_->runAction(Sequence::create(DelayTime::create(0.4f), FadeIn::create(0.2f)));
  for (TileSprite* t : demoTiles_)
    if (t) t->runAction(TintTo::create(0.4f, 128, 128, 128));
}

// ---- Pages 5 to 8: the tools

std::string HowToPlayDialog::toolName() const {
  // The order is that of pages 5 to 8 and must match the icon, button and time tables and the
  // cases of useTool. Page 7, for example, has index 2 in each table: the refresh names and 1.5 s.
  static const char* names[] = {"wand_name", "change_name", "refresh_name", "hint_name"};
  return page_ >= kFirstToolPage && page_ <= kPages ? names[page_ - kFirstToolPage] : "";
}
std::string HowToPlayDialog::toolIcon() const {
  static const char* icons[] = {"wand_pic", "change_pic", "refresh_pic", "hint_pic"};
  return page_ >= kFirstToolPage && page_ <= kPages ? icons[page_ - kFirstToolPage] : "";
}
std::string HowToPlayDialog::toolButton() const {
  static const char* buttons[] = {"btn_wand", "btn_change", "btn_refresh", "btn_hints"};
  return page_ >= kFirstToolPage && page_ <= kPages ? buttons[page_ - kFirstToolPage] : "";
}
float HowToPlayDialog::getToolAnimationTime() const {
  return page_ >= kFirstToolPage && page_ <= kPages ? kHowToPlayToolTimes[static_cast<size_t>(page_ - kFirstToolPage)] : 0;
}

void HowToPlayDialog::showToolUseAnimation() {
  Node* tools = child("tools");
  if (tools) tools->setVisible(true);
  if (Node* name = child(toolName())) name->setVisible(true);
  if (descLabel_) descLabel_->setVisible(false);
  Node* button = tools ? tools->getChildByName(toolButton()) : nullptr;
  const Vec2 pos = button ? button->getPosition() : Vec2{};
  // The tool acts 1.2 s after the finger sets out, then gets its own time before the page
  // restarts: 3.6 s a round for page 5 and 4.6 s for page 8.
  tileArea_->runAction(Sequence::create(CallFunc::create([this, pos] { showCilckToolAnimation(pos); }), DelayTime::create(1.2f),
                                        CallFunc::create([this] { useTool(); }), DelayTime::create(getToolAnimationTime()),
                                        CallFunc::create([this] {
                                          // resetStep stops the actions of tileArea_, and this
                                          // sequence is one of them, so the restart waits for a
                                          // timer instead of running inside it.
                                          scheduleOnce([this](float) {
                                            resetStep();
                                            showStep(page_);
                                          }, 0, "restart_page");
                                        })));
}

void HowToPlayDialog::showCilckToolAnimation(const Vec2& pos) {
  Node* tools = child("tools");
  if (!tools) return;
  if (!finger_) {
    finger_ = picture("tutorial/finger1.png");
    if (!finger_) return;
    finger_->setName("demo_finger");
    // Added to the tools node because pos is the button's position there; this is the case in
    // which clearing tileArea_ would not remove the finger.
    tools->addChild(finger_, 100);
  }
  finger_->setPosition(pos + Vec2{60, -140});
  finger_->setOpacity(0);
  auto dim = CallFunc::create([this] {
    if (Node* icon = child(toolIcon())) icon->setOpacity(102);
    scheduleOnce([this](float) {
      if (Node* icon = child(toolIcon())) icon->setOpacity(255);
    }, 0.1f, "click");
  });
  // Rises from 140 units under the button to 40 and taps. The icon dims at 0.8 s (0.2 + 0.3 + 0.3)
  // and is restored 0.1 s later, before the tool acts at 1.2 s.
  finger_->runAction(Sequence::create(DelayTime::create(0.2f), Spawn::create(FadeIn::create(0.2f), MoveBy::create(0.3f, {0, 100})),
                                      Spawn::create(tap(0.15f), Sequence::create(DelayTime::create(0.3f), dim)),
                                      FadeOut::create(0.2f), fingerLeaves()));
}

void HowToPlayDialog::addNextBtnLight() {
  Node* next = child("btn_next");
  // The page calls this again on each replay, so an existing light has to be detected or they
  // would pile up. The setting counts as true until nextPage stores false.
  if (!next || next->getChildByName("next_light") || !Settings::getBool(Settings::kHowToPlayFirstShowLight, true)) return;
  Sprite* light = picture("tutorial/bg_light_toright.png");
  if (!light) return;
  light->setName("next_light");
  next->addChild(light, -10);
  zorva::Align(light).centerX(0).centerY(0);
  next->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.5f, 1.2f), ScaleTo::create(0.5f, 0.8f))));
}

void HowToPlayDialog::useTool() {
  switch (page_) {
    case 5:
      showWandLight(demoTile(kMatchFirst), true);
      showWandLight(demoTile(kMatchSecond), false);
      break;
    case 6: changeTileSkin(); break;
    case 7: refreshTile(); break;
    case 8: showHint(); break;
    default: break;
  }
}

void HowToPlayDialog::changeTileSkin() {
  SkinManager* skins = SkinManager::shared();
  const TileSkin* before = skins->getActiveTileSkin();
  const auto& all = skins->getTileSkins();
  const int active = skins->getIndex(before);
  // With fewer than two skins the loop below could draw the active one for ever.
  if (all.size() < 2) return;
  int pick = active;
  while (pick == active) pick = engine::random::between(0, static_cast<int>(all.size()) - 1);
  all[static_cast<size_t>(pick)].apply();
  // Runs between the two apply calls so that the tiles take their pictures while the other skin is
  // active. The index is the cell, so each tile keeps its own type.
  for (size_t i = 0; i < demoTiles_.size(); ++i)
    if (TileSprite* t = demoTiles_[i]) t->setType(t->dismissed ? 0 : kHowToPlayBoard[i]);
  // The game's own skin comes back at once: the demo only showed another one.
  if (before) before->apply();
}

void HowToPlayDialog::refreshTile() {
  // Only the sprites move; demoTiles_ keeps its old order, and the restart of the page lays a
  // fresh board.
  for (size_t i = 0; i < demoTiles_.size(); ++i)
    if (TileSprite* t = demoTiles_[i]) t->moveTo(getTilePosition(kHowToPlayRefreshCells[i]));
}

void HowToPlayDialog::showHint() {
  for (int c : {kMatchFirst, kMatchSecond})
    if (TileSprite* t = demoTile(c)) t->showHintAnimation();
  // No fade is asked for here, so the path stays up until resetStep clears the board.
  drawCorrectPath();
  for (int c : {kMatchFirst, kMatchSecond}) {
    TileSprite* t = demoTile(c);
    Sprite* light = picture("game/pic_light_hint.png");
    if (!t || !light) continue;
    light->setName("demo_hint_light");
    light->setPosition(getTilePosition(c));
    light->setScale(t->getScale());
    light->setOpacity(0);
    tileArea_->addChild(light);
    // One blink takes 1.7 s, so the 3.4 s allowed for this page hold exactly two.
    light->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.5f), FadeIn::create(0.4f), DelayTime::create(0.4f),
                                                            FadeOut::create(0.4f))));
  }
}

void HowToPlayDialog::showWandLight(TileSprite* tile, bool first) {
  Node* button = child("btn_wand");
  const auto it = std::find(demoTiles_.begin(), demoTiles_.end(), tile);
  // The null test is needed besides the search, because empty cells are stored as null and a null
  // tile would be found among them.
  if (!tile || it == demoTiles_.end() || !button || !effectLayer_) return;
  const int cell = static_cast<int>(it - demoTiles_.begin());
  // Button, tile and effect layer have different parents, so both ends go through world space to
  // get comparable coordinates.
  const Vec2 s = effectLayer_->convertToNodeSpace(button->convertToWorldSpaceAR({0, 0}));
  const Vec2 e = effectLayer_->convertToNodeSpace(tile->convertToWorldSpaceAR({0, 0}));
  const float dx = e.x - s.x;
  Sprite* light = picture("game/img_right.png");
  if (!light) return;
  light->setName("demo_wand_light");
  light->setPosition(s);
  // Turns the slope of the flight into a rotation: 100 across and 100 up gives about 90 - 45 = 45
  // degrees. A nearly upright flight gets 0, which also avoids dividing by a dx close to zero.
  light->setRotation(std::fabs(dx) > 5 ? 90.f - std::atan((e.y - s.y) / dx) * 180.f / 3.14f : 0.f);
  effectLayer_->addChild(light);
  auto* trails = CallFunc::create([light] {
    for (const char* file : {"particle/particle_trailing.plist", "particle/light_tailing.plist"}) {
      ParticleSystem* p = ParticleSystem::create(file);
      if (!p) continue;
      p->setName("demo_wand_trail");
      p->setDuration(1.0f);
      p->setAutoRemoveOnFinish(true);
      // The trails are children of the light, so they travel with it from its centre.
      p->setPosition(light->getContentSize().width / 2, light->getContentSize().height / 2);
      light->addChild(p, -1);
    }
  });
  // The light swings out sideways by a fifth of its run across: both control points sit there.
  const Vec2 bend = (s + e) * 0.5f + Vec2{dx / 5, 0};
  auto* flight = EaseQuadOut::create(BezierTo::create(0.5f, BezierConfig{bend, bend, e}));
  // Lands 0.7 s after the start (0.1 + 0.5 + 0.1), because the spawned steps last as long as the
  // flight, the longer of the two.
  light->runAction(Sequence::create(DelayTime::create(0.1f),
                                    Spawn::create(Sequence::create(DelayTime::create(0.05f), trails), flight),
                                    DelayTime::create(0.1f),
                                    // The light keeps its cell, never a tile pointer the board could drop.
                                    CallFunc::create([this, cell, first] { showWandDismissAnims(demoTile(cell), first); }),
                                    FadeOut::create(0.3f), RemoveSelf::create(true)));
}

void HowToPlayDialog::showWandDismissAnims(TileSprite* tile, bool first) {
  // resetStep does not touch effectLayer_, so a light still in flight may land after the page has
  // changed; it must not dismiss tiles there.
  if (page_ != kFirstToolPage) return;
  // The first light lands on the bomb tile: its bomb pops up and shrinks away, once per cycle.
  if (first && tile && effectLayer_)
    if (Sprite* pop = picture("game/cube_bomb.png")) {
      const float scale = tile->getScale();
      pop->setName("demo_wand_bomb");
      pop->setPosition(effectLayer_->convertToNodeSpace(tile->convertToWorldSpaceAR({0, 0})));
      pop->setScale(0.8f * scale);
      // Hidden from its first frame, before its fade-in.
      pop->setOpacity(0);
      effectLayer_->addChild(pop);
      // Waits, swells to the tile's scale and shrinks to nothing in 0.77 s, well inside the 2.4 s
      // the wand page allows.
      pop->runAction(Sequence::create(DelayTime::create(0.22f), FadeIn::create(0.1f), ScaleTo::create(0.15f, scale),
                                      DelayTime::create(0.1f), ScaleTo::create(0.2f, 0), RemoveSelf::create(true)));
    }
  // Both lights land together: the pair goes with doubled bursts.
  dismissTile(kMatchFirst);
  dismissTile(kMatchSecond);
}

// ---- Skeletons

void HowToPlayDialog::playSpineOnce(Node* parent, const std::string& name, const Vec2& at, float scale, int z) {
  // One name serves for the two files, the animation to play and the completion to wait for, so
  // all of them must agree.
  auto* spine = zorva::make<zorva::SpineAnimation>(nullptr, "spine/" + name + ".json", "spine/" + name + ".atlas");
  if (!spine) return;  // logged by the loader
  spine->setName("demo_spine_" + name);
  spine->setPosition(at);
  spine->setScale(scale);
  parent->addChild(spine, z);
  spine->setAnimation(1, name, false);
  // The completion is told from inside the skeleton's own update: the node leaves by an action
  // of its own on the next frame, and with the demo board when the page changes first.
  spine->setOnCompleteCallback([spine, name](const std::string& done) {
    // Ignores the end of any other animation, and a repeated completion once the removal has been
    // queued.
    if (done != name || spine->runningActionCount() > 0) return;
    spine->runAction(RemoveSelf::create(true));
  });
}
