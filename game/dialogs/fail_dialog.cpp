/*
 * Offers a paid revive after a failed level, or a restart when it is closed. init builds the panel
 * and picks one of two descriptions by the progress of the running level, and makeContent wires
 * the revive button. Both ways out look up the running level at the time of the tap, act on it
 * according to the stored fail mode, and then dismiss the dialog.
 */
#include "game/dialogs/fail_dialog.h"

#include "app/base_game_scene.h"
#include "engine/actions/action_interval.h"
#include "engine/text/label.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/values.h"
#include "framework/ui/layout/xml_layout.h"
#include "game/dialogs/play_dialog_parts.h"
#include "game/play/puzzle.h"
#include "game/play/user_data.h"
#include "game/progression/coin_manager.h"
#include "platform/mellix/mellix.h"
#include "platform/stats.h"

bool FailDialog::init(int mode) {
  // Stored before the panel is built; onRevive and onClose later choose the bomb or time-up path
  // from it.
  failMode = mode;
  return init();
}

bool FailDialog::init() {
  if (!DialogWithHud::init(engine::Size(kWidth, kHeight))) return false;
  engine::Node* plain = zorva::findChildById(content, "fail_desc");
  engine::Node* withProgress = zorva::findChildById(content, "fail_desc_with_progress");
  BaseGameScene* level = play_dialogs::runningLevel();
  const int progress = level ? level->getFinishProgress() : 0;
  // Both limits are exclusive: 10 percent keeps the plain text, while 11 percent on OS version 28
  // shows the progress line. Without a running level the progress is 0, so the plain text stays.
  if (progress > kProgressShownAbove && zorva::parseInt(mellix::getOsVersion()) > kProgressOsAbove) {
    if (auto* line = zorva::findChildById<engine::Label>(content, "label_progress"))
      line->setString(play_dialogs::progressText(progress));
    if (plain) plain->setVisible(false);
    if (withProgress) withProgress->setVisible(true);
  } else {
    if (plain) plain->setVisible(true);
    play_dialogs::raise(plain, -30);
    if (withProgress) withProgress->setVisible(false);
  }
  setTitle(zorva::L_STR("REVIVE"));
  play_dialogs::raise(frame, kRaise);
  Stats::onEvent("Fail_show", {{"game_type", play_dialogs::gameType()}});
  if (auto* close = dynamic_cast<zorva::FlatButton*>(frame->getChildByName("btn_close")))
    close->setCallBack([this] { onClose(); });
  return true;
}

void FailDialog::makeContent() {
  content = zorva::makeNodeWithXml(nullptr, "layout/failed_dialog.xml", play_dialogs::heightParams(kHeight));
  if (content) play_dialogs::wire(content, "btn_revive_coin", [this] { onRevive(); });
}

void FailDialog::onRevive() {
  // A second tap while the dialog is closing would otherwise charge the price again.
  if (isDismissing()) return;
  // A refused spend has shaken the coin counter already; the offer stays.
  if (!CoinManager::shared()->useCoins(kRevivePrice, kWayRevive)) return;
  if (BaseGameScene* level = play_dialogs::runningLevel()) {
    Puzzle* puzzle = level->getPuzzle();
    nlohmann::json params = {{"game_type", play_dialogs::gameType()}, {"type", "coin"}};
    // The puzzle fields are added only when there is one; the event is sent either way.
    if (puzzle) {
      params["level"] = puzzle->getStatKey();
      params["index"] = puzzle->getLevel();
      params["times"] = UserData::shared()->getFailedCount(puzzle);
    }
    Stats::onEvent("Game_revive_click", params);
    if (failMode == 1)
      level->bombRevive();
    else
      level->revive();
  }
  dismiss();
}

void FailDialog::onClose() {
  if (isDismissing()) return;
  if (BaseGameScene* level = play_dialogs::runningLevel()) {
    // The failure is saved and reported before the restart, while the level still holds the failed
    // attempt.
    level->saveFailed();
    level->reportFailEvent(failMode == 1 ? "bomb" : "timeout");
    level->restart();
  }
  dismiss();
  Stats::onEvent("Fail_close");
}

void FailDialog::showExitAnimation() {
  DialogWithHud::showExitAnimation();
  if (frame) {
    if (engine::Node* rv = frame->getChildByName("rv_button")) rv->runAction(engine::ScaleTo::create(0.2f, 0));
  }
}
