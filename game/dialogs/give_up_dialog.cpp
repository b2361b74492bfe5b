/*
 * Puts together both forms of the question. init stores the form before the popup's init, because
 * makeContent chooses the layout and the button handlers by it; the title, progress line and close
 * button are then set on the built nodes. In the give-up form the buttons all end in answer, while
 * the retry form's handlers work on the level directly.
 */
#include "game/dialogs/give_up_dialog.h"

#include "app/base_game_scene.h"
#include "engine/text/label.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "game/dialogs/play_dialog_parts.h"
#include "game/play/puzzle.h"
#include "platform/stats.h"

bool GiveUpDialog::init(bool retryForm) {
  retry = retryForm;
  showCloseButton = !retry;
  if (!PopupBase::init(engine::Size(kWidth, kHeight), 0)) return false;

  int progress = 0;
  if (BaseGameScene* level = play_dialogs::runningLevel()) {
    progress = level->getFinishProgress();
    Puzzle* puzzle = level->getPuzzle();
    if (puzzle && !puzzle->getName().empty())
      setTitle(zorva::L_STR("LEVEL") + " " + std::to_string(puzzle->getLevel()));
  }
  auto* progressLine = zorva::findChildById<engine::Label>(content, "label_progress");
  // Without a running level the progress stays 0 and counts as too small to show. At 10 the line
  // is hidden and the text is shifted by -30; 11 is the first value shown.
  if (progress < kProgressShownFrom) {
    if (progressLine) progressLine->setVisible(false);
    play_dialogs::raise(zorva::findChildById(content, "text"), -30);
  } else if (progressLine) {
    progressLine->setString(play_dialogs::progressText(progress));
  }
  play_dialogs::raise(frame, kRaise);

  if (!retry) {
    if (auto* close = dynamic_cast<zorva::FlatButton*>(frame->getChildByName("btn_close")))
      close->setCallBack([this] { answer(kClickClose); });
  }
  return true;
}

std::string GiveUpDialog::getEventString(int state) const {
  switch (state) {
    case kClickYes: return "Pause_exit_yes";
    case kClickNo: return "Pause_exit_no";
    case kClickClose: return "Pause_exit_close";
    default: return "";
  }
}

void GiveUpDialog::makeContent() {
  content = zorva::makeNodeWithXml(nullptr, retry ? "layout/retry_dialog.xml" : "layout/give_up_dialog.xml",
                                   nlohmann::json::object());
  if (!content) return;
  if (retry) {
    play_dialogs::wire(content, "btn_no", [this] {
      // The level is looked up at the press, not when the dialog is built, so with no level
      // running the button only closes the dialog.
      if (BaseGameScene* level = play_dialogs::runningLevel()) level->giveUp();
      dismiss();
    });
    play_dialogs::wire(content, "btn_yes", [this] {
      if (BaseGameScene* level = play_dialogs::runningLevel()) level->restart();
      dismiss();
    });
    return;
  }
  play_dialogs::wire(content, "btn_no", [this] { answer(kClickNo); });
  play_dialogs::wire(content, "btn_yes", [this] { answer(kClickYes); });
}

void GiveUpDialog::answer(kClickState state) {
  // The opener may act on the level; the dialog leaves either way, once.
  if (isDismissing()) return;
  // The opener hears the answer before the dialog starts to leave. A second press during the
  // dismissal has already returned above, so it neither notifies again nor sends a second event.
  notifyCallback(state);
  dismiss();
  Stats::onEvent(getEventString(state));
}
