/*
 * Runs a countdown that leads either to a revive or to the fail dialog. makeContent starts the
 * per-frame update, which adds up elapsed, moves the ring and the digit, and calls toFailDialog at
 * the end. Pausing means unscheduling update: elapsed keeps its value, so scheduling it again goes
 * on from there. The button handlers, the video outcome and toFailDialog check isDismissing first,
 * so the first outcome wins.
 */
#include "game/dialogs/count_down_dialog.h"

#include <algorithm>

#include "app/base_game_scene.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/render/progress_timer.h"
#include "engine/text/label.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/text/label_factory.h"
#include "game/dialogs/fail_dialog.h"
#include "game/dialogs/play_dialog_parts.h"
#include "game/play/game_scene.h"
#include "game/play/game_state.h"
#include "game/play/level_play.h"
#include "game/play/puzzle.h"
#include "game/play/user_data.h"
#include "platform/stats.h"

namespace {

constexpr const char* kDigitFont = "fonts/continuefont.fnt";

}  // namespace

bool CountDownDialog::init(int mode) {
  // Stored first because init() picks the opening event and the wording from it.
  failMode = mode;
  return init();
}

bool CountDownDialog::init() {
  if (!DialogWithHud::init(engine::Size(kWidth, kHeight))) return false;
  setTitle(zorva::L_STR("CONTINUE?"));
  play_dialogs::raise(frame, kRaise);
  Stats::onEvent(failMode != 0 ? "Ad_bomb_show" : "Ad_timeout_show");
  if (GameScene* board = GameScene::getCurrent()) {
    Puzzle* puzzle = board->getPuzzle();
    nlohmann::json params = {{"times", board->play() ? board->play()->state().fails : 0}};
    if (puzzle) {
      params["level"] = puzzle->getStatKey();
      params["index"] = puzzle->getLevel();
    }
    Stats::onEvent("No_more_moves", params);
  }
  // content is already there because the base init ran makeContent; only the wording that matches
  // the failure is switched on.
  if (engine::Node* text = zorva::findChildById(content, failMode == 1 ? "bomb_wording" : "fail_desc"))
    text->setVisible(true);

  if (auto* close = dynamic_cast<zorva::FlatButton*>(frame->getChildByName("btn_close"))) {
    using namespace engine;
    // Opacity 0 makes the later fade start from nothing: the button is hidden for 2 s, then shown
    // and faded in over 0.2 s, so it is fully visible after 2.2 s.
    close->setOpacity(0);
    close->runAction(Sequence::create(Hide::create(), DelayTime::create(kCloseHiddenSeconds), Show::create(),
                                      FadeIn::create(0.2f)));
    close->setCallBack([this] { onClose(); });
  }
  return true;
}

void CountDownDialog::makeContent() {
  content = zorva::makeNodeWithXml(nullptr, "layout/countdown_dialog.xml", play_dialogs::heightParams(kHeight));
  if (!content) return;
  if (zorva::FlatButton* cont = play_dialogs::wire(content, "btn_continue", [this] { onContinue(); })) {
    cont->enableAnimate();
    // A finger on the button holds the count; sliding off resumes it, a click keeps it held.
    cont->setTouchEventListener([this](engine::Ref*, engine::ui::TouchEventType type) {
      if (isDismissing()) return;
      if (type == engine::ui::TouchEventType::Began) unscheduleUpdate();
      if (type == engine::ui::TouchEventType::Canceled) scheduleUpdate();
    });
  }
  // The count starts even if the ring below is missing from the layout; the time limit does not
  // depend on the pictures.
  scheduleUpdate();
  if (engine::Node* ring = zorva::findChildById(content, "count_down_sprite")) {
    countLabel = zorva::makeBMFontLabel(ring, "5", kDigitFont);
    if (countLabel) {
      const engine::Size s = ring->getContentSize();
      countLabel->setPosition(s.width / 2, s.height / 2);
    }
  }
}

void CountDownDialog::update(float dt) {
  elapsed += dt;
  if (auto* ring = zorva::findChildById<engine::ProgressTimer>(this, "progress"))
    ring->setPercentage(std::min(100.f, elapsed * 100 / kSeconds));
  // The cast drops the fraction, so at 1.2 s elapsed the label reads 3 (3.8 cut) while the ring
  // stands at 24 percent. The initial 5 gives way to 4 as soon as any time has passed, and max
  // keeps a long last frame from showing a negative number.
  if (countLabel) countLabel->setString(std::to_string(std::max(0, static_cast<int>(kSeconds - elapsed))));
  if (elapsed >= kSeconds) toFailDialog();
}

void CountDownDialog::onClose() {
  if (isDismissing()) return;
  toFailDialog();
  Stats::onEvent(failMode != 0 ? "Game_bomb_close" : "Game_timeout_close");
}

void CountDownDialog::onContinue() {
  if (isDismissing()) return;
  const kAdUnit unit = reviveUnit();
  video.request(unit, [this, unit](bool rewarded) { onVideo(unit, rewarded); });
  if (BaseGameScene* level = play_dialogs::runningLevel()) {
    Puzzle* puzzle = level->getPuzzle();
    nlohmann::json params = {{"game_type", play_dialogs::gameType()}, {"type", "rv"}};
    if (puzzle) {
      params["level"] = puzzle->getStatKey();
      params["index"] = puzzle->getLevel();
      params["times"] = UserData::shared()->getFailedCount(puzzle);
    }
    Stats::onEvent("Game_revive_click", params);
  }
  // The count stays frozen while the video runs.
  unscheduleUpdate();
}

void CountDownDialog::onVideo(kAdUnit unit, bool rewarded) {
  if (isDismissing()) return;
  if (!rewarded) {
    scheduleUpdate();  // the count resumes where it stopped
    return;
  }
  // Looked up before dismiss and checked after it: without a running level the dialog still
  // closes, but nothing is revived.
  BaseGameScene* level = play_dialogs::runningLevel();
  dismiss();
  if (!level) return;
  if (unit == kAdBomb)
    level->bombRevive();
  else
    level->revive();
}

void CountDownDialog::toFailDialog() {
  // The close button and the count can both arrive here; dismissing before the next dialog opens
  // lets the first call alone open it.
  if (isDismissing()) return;
  dismiss();
  if (!zorva::show<FailDialog>(failMode)) engine::log("[Dialogs] the fail dialog could not be opened");
}

void CountDownDialog::showExitAnimation() {
  // Closing: no further count and no video outcome.
  unscheduleUpdate();
  video.cancel();
  DialogWithHud::showExitAnimation();
}
