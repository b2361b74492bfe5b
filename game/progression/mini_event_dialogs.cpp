/*
 * Builds two popups from XML layouts on one panel size, both raised by the same offset, and takes
 * the player from the welcome into a level. Each text comes from the string table, has its bold
 * marks turned into font tags and reaches the layout as its "text" value; the welcome text first
 * gets its count filled in. Content must exist before a button can be looked up in it, so wiring
 * comes after building.
 */
#include "game/progression/mini_event_dialogs.h"

#include "app/sounds.h"
#include "engine/base/log.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/scene/director.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/util/strings.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/scene/scene_state.h"
#include "framework/ui/scene/transitions.h"
#include "game/modes/tutorial_scene.h"
#include "game/play/game_scene.h"
#include "game/play/gift_puzzle.h"
#include "game/play/puzzle.h"
#include "game/play/user_data.h"
#include "game/play/world_data.h"
#include "game/progression/mini_event.h"
#include "platform/stats.h"

using namespace engine;

namespace {

const Size kPanel(640, 730);
constexpr float kRaise = 80;
constexpr const char* kTransition = "trans/splash_to_game";

void raise(Node* frame) {
  if (frame) frame->setPositionY(frame->getPositionY() + kRaise);
}

}  // namespace

// ---- MiniEventOpenDialog

std::string MiniEventOpenDialog::welcomeText(const std::string& pattern, int count) {
  // Downloaded text: read here character by character, never handed to a formatter.
  std::string out;
  // With count 3, "%d of 10%%" becomes "3 of 10%": each recognised pair appends its result and the
  // extra ++i skips its second character. The i + 1 test keeps a '%' at the very end from reading
  // past the text; it is copied as it is.
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'd') {
      out += std::to_string(count);
      ++i;
    } else if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out += '%';
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return boldMarks(std::move(out));
}

std::string MiniEventOpenDialog::boldMarks(std::string text) {
  zorva::replaceAll(text, "<b>", "<font size='34' color='#B40C30'>");
  zorva::replaceAll(text, "</b>", "</font>");
  return text;
}

bool MiniEventOpenDialog::init(bool closable) {
  // Set ahead of the base init, so the flag already has its value while that runs.
  showCloseButton = closable;
  if (!PopupBase::init(kPanel, 0)) return false;
  raise(frame);
  initBtnCallback();
  return true;
}

void MiniEventOpenDialog::initBtnCallback() {
  // The callback captures nothing and calls a static method, so starting the level does not depend
  // on this dialog still being alive.
  if (auto* open = content ? zorva::findChildById<zorva::FlatButton>(content, "btn_open") : nullptr)
    open->setCallBack([] { playNextLevel(); });
}

void MiniEventOpenDialog::makeContent() {
  MiniEvent* event = MiniEventManager::shared()->getActiveEvent();
  const std::string text =
      welcomeText(zorva::L_STR("MINI_EVENT_OPEN_DESC"), MiniEventManager::shared()->getCurTargetCount());
  content = zorva::makeNodeWithXml(nullptr, kLayout, nlohmann::json{{"text", text}});
  if (!content) {
    engine::log("[MiniEvent] the layout %s cannot be built", kLayout);
    return;
  }
  // Without an icon for the stage there is no picture; the text and the button still show.
  if (Node* theme = event ? event->getThemeNode() : nullptr) {
    Size s = content->getContentSize();
    // A layout root without a size would put the picture around the corner, so the screen size
    // stands in. For a 640 by 730 root the picture lands at (320, 465), 100 above the middle.
    if (s.width <= 0 || s.height <= 0) s = Director::getInstance()->getVisibleSize();
    theme->setPosition(s.width / 2, s.height / 2 + 100);
    content->addChild(theme, 10);
  }
  if (event) Sounds::playEffect(event->getSoundEffect(MiniEvent::kSoundBoard));
  Stats::onEvent("mini_event_welcome_show");
}

void MiniEventOpenDialog::playNextLevel() {
  Stats::onEvent("mini_event_paly");
  UserData* user = UserData::shared();
  Puzzle* current = user->getCurrentPuzzle();
  WorldData* world = current ? current->getWorld() : nullptr;
  // The hidden level needs all of it: the current puzzle finished, its world finished, and that
  // world the last one. The null checks come first in the chain, so a missing puzzle or world
  // gives false and the current puzzle is used, if there is one.
  const bool hidden = current && user->isFinished(current) && world && user->isFinished(world) && world->isLastWorld();
  // The reference is copied into the load callback below, which keeps a newly created hidden
  // puzzle alive until its data has arrived.
  RefPtr<Puzzle> puzzle(hidden ? static_cast<Puzzle*>(GiftPuzzle::create()) : current);
  if (!puzzle) {
    engine::log("[MiniEvent] there is no level to play");
    return;
  }
  puzzle->loadData([puzzle, hidden](bool) {
    // The hidden level is never checked for a tutorial. A tutorial scene that cannot be made falls
    // through to the plain game scene, so the button still leads to a level.
    if (!hidden && puzzle->needShowTutorial()) {
      if (GameScene* lesson = TutorialScene::make(puzzle.get(), false)) {
        if (auto* t = zorva::TransitionCustom::create(lesson, kTransition)) Director::getInstance()->replaceScene(t);
        return;
      }
      engine::log("[MiniEvent] the tutorial scene could not be made; the level starts as a plain one");
    }
    zorva::replaceSceneWithAnim<GameScene>(kTransition, puzzle.get(), false, static_cast<GameState*>(nullptr));
  });
}

// ---- MiniEventDoneDialog

bool MiniEventDoneDialog::init(float delay) {
  showCloseButton = false;
  if (!PopupBase::init(kPanel, delay)) return false;
  raise(frame);
  return true;
}

void MiniEventDoneDialog::makeContent() {
  // This text has no count, so it skips the placeholder pass and a '%' in it is passed on as
  // written.
  const std::string text = MiniEventOpenDialog::boldMarks(zorva::L_STR("MINI_EVENT_END_DESC"));
  content = zorva::makeNodeWithXml(nullptr, kLayout, nlohmann::json{{"text", text}});
  if (!content) {
    engine::log("[MiniEvent] the layout %s cannot be built", kLayout);
    return;
  }
  if (auto* ok = zorva::findChildById<zorva::FlatButton>(content, "btn_open"))
    ok->setCallBack([this] {
      Stats::onEvent("mini_event_finish_dialog_click");
      dismiss();
    });
  Stats::onEvent("mini_event_finish_dialog_show");
}
