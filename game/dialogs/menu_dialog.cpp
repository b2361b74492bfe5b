/*
 * Drives the pause menu from its building to its leaving. makeContent fills the layout from the
 * stored settings and wires the buttons; a toggle reads its stored flag, turns the switch, writes
 * the flag back and reports it. Continue, restart and the close button dismiss the menu, while
 * how-to-play and the give-up question only hide it and bring it back through the callback of the
 * dialog they open.
 */
#include "game/dialogs/menu_dialog.h"

#include <utility>

#include "app/base_game_scene.h"
#include "app/settings.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/text/label.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "game/dialogs/give_up_dialog.h"
#include "game/dialogs/play_dialog_parts.h"
#include "game/dialogs/switcher.h"
#include "game/play/puzzle.h"
#include "game/progression/coin_manager.h"
#include "platform/mellix/mellix.h"
#include "platform/stats.h"

namespace {

// A function-local static is built on the first call, so the opener can be installed at any point
// of the launch, whatever the order in which globals are set up.
MenuDialog::HowToPlayOpener& howToPlayOpener() {
  static MenuDialog::HowToPlayOpener opener;
  return opener;
}

// Flips one stored flag, shows it on the switch and reports the new state.
void toggleFlag(Switcher* switcher, bool on, const std::function<void(bool)>& store, const char* offEvent,
                const char* onEvent) {
  // Here on is the state before the press: with sound on, the switch turns off, false is stored
  // and Pause_sound_off is sent. If the layout has no such switch, the setting still changes.
  if (switcher) switcher->setStatus(!on, true);
  store(!on);
  Stats::onEvent(on ? offEvent : onEvent);
}

}  // namespace

void MenuDialog::setHowToPlayOpener(HowToPlayOpener opener) { howToPlayOpener() = std::move(opener); }

bool MenuDialog::init() {
  if (!DialogWithHud::init(engine::Size(kWidth, kHeight))) return false;
  setTitle(zorva::L_STR("PAUSE"));
  dismissOnBackKey = true;
  Stats::onEvent("Pause_show");
  play_dialogs::raise(frame, kRaise);
  if (auto* close = dynamic_cast<zorva::FlatButton*>(frame->getChildByName("btn_close"))) {
    close->setCallBack([this] {
      dismiss();
      Stats::onEvent("Pause_close");
    });
  }
  return true;
}

void MenuDialog::makeContent() {
  bgOpacity = kDimOpacity;
  content = zorva::makeNodeWithXml(nullptr, "layout/menu_dialog.xml", nlohmann::json::object());
  if (!content) return;
  if (auto* version = zorva::findChildById<engine::Label>(content, "version_name"))
    version->setString(zorva::L_STR("VERSION") + " " + mellix::getVersion());

  soundSwitcher = zorva::findChildById<Switcher>(content, "switcher_sound");
  musicSwitcher = zorva::findChildById<Switcher>(content, "switcher_music");
  vibrationSwitcher = zorva::findChildById<Switcher>(content, "switcher_vibration");
  // The flags are read with the same arguments as in the toggles below, so the first press starts
  // from the state the switch shows.
  if (soundSwitcher) soundSwitcher->setStatus(Settings::getBool(Settings::kSoundOn, true), false);
  if (musicSwitcher) musicSwitcher->setStatus(Settings::isMusicOn(true), false);
  if (vibrationSwitcher) vibrationSwitcher->setStatus(Settings::getBool(Settings::kVibrationOn, true), false);
  for (const char* id : {"btn_sound", "switcher_sound"}) play_dialogs::wire(content, id, [this] { toggleSound(); });
  for (const char* id : {"btn_music", "switcher_music"}) play_dialogs::wire(content, id, [this] { toggleMusic(); });
  for (const char* id : {"btn_vibration", "switcher_vibration"})
    play_dialogs::wire(content, id, [this] { toggleVibration(); });

  const int pieces = CoinManager::shared()->getCount(kJigsaw);
  // With no pieces the badge is not touched and keeps the state the layout gave it.
  if (pieces > 0) {
    engine::Node* home = zorva::findChildById(content, "btn_home");
    if (engine::Node* badge = zorva::findChildById(home, "jigsaw_number_bg")) badge->setVisible(true);
    if (auto* count = zorva::findChildById<engine::Label>(home, "jigsaw_count")) count->setString(std::to_string(pieces));
  }

  play_dialogs::wire(content, "btn_tutorial", [this] { showHowToPlay(); });
  play_dialogs::wire(content, "btn_replay", [this] { restartLevel(); });
  play_dialogs::wire(content, "btn_home", [this] { showGiveUpDialog(); });
  play_dialogs::wire(content, "btn_continue", [this] {
    // An opener that set a callback hears 1 from continue; the close button's handler dismisses
    // without notifying.
    notifyCallback(1);
    dismiss();
    Stats::onEvent("Pause_continue");
  });
}

void MenuDialog::toggleSound() {
  toggleFlag(soundSwitcher, Settings::getBool(Settings::kSoundOn, true),
             [](bool on) { Settings::set(Settings::kSoundOn, on); }, "Pause_sound_off", "Pause_sound_on");
}

void MenuDialog::toggleMusic() {
  toggleFlag(musicSwitcher, Settings::isMusicOn(true), [](bool on) { Settings::setMusicOn(on); }, "Pause_music_off",
             "Pause_music_on");
}

void MenuDialog::toggleVibration() {
  toggleFlag(vibrationSwitcher, Settings::getBool(Settings::kVibrationOn, true),
             [](bool on) { Settings::set(Settings::kVibrationOn, on); }, "Pause_vibrate_off", "Pause_vibrate_on");
}

void MenuDialog::showHowToPlay() {
  // An installed opener can still answer null, so both cases end in the same log line. The menu is
  // hidden only once a dialog exists, because that dialog's callback is what shows it again.
  zorva::DialogBase* dialog = howToPlayOpener() ? howToPlayOpener()() : nullptr;
  if (!dialog) {
    engine::log("[Dialogs] no how-to-play dialog could be opened; the menu stays");
    return;
  }
  dialog->setCallback([this](int) { showSelf(); });
  hideSelf();
}

void MenuDialog::restartLevel() {
  BaseGameScene* level = play_dialogs::runningLevel();
  if (!level) return;
  Puzzle* puzzle = level->getPuzzle();
  nlohmann::json params = {{"game_type", play_dialogs::gameType()}};
  // Without a puzzle the event goes out with the game type alone. The values are read before
  // restart, so they describe the level as it was at the press.
  if (puzzle) {
    params["level"] = puzzle->getStatKey();
    params["index"] = puzzle->getLevel();
  }
  Stats::onEvent("Pause_restart", params);
  level->restart();
  level->reportFailEvent("restart");
  dismiss();
}

void MenuDialog::showGiveUpDialog() {
  using namespace engine;
  // The panel and the dim step aside; the coin counter stays as it is.
  if (frame) {
    // An enter animation may still be running on the frame; it is stopped first so that two
    // actions do not set the scale against each other.
    frame->stopAllActions();
    frame->runAction(Sequence::create(ScaleTo::create(0.3f, 0), Hide::create()));
  }
  stopAllActions();
  runAction(FadeOut::create(0.3f));

  engine::Scene* target = zorva::popupTargetScene();
  // No question is made without a scene to put it on; that case and a failed creation both go to
  // the branch that shows the menu again.
  GiveUpDialog* question = target ? zorva::create<GiveUpDialog>(false) : nullptr;
  if (question) {
    target->addChild(question, zorva::kPopupLocalZ);
    // The callback holds a counted reference, so the menu still exists when the answer comes, even
    // if it has left the scene by then.
    engine::RefPtr<MenuDialog> self(this);
    question->setCallback([self](int state) {
      // Yes acts on the level and leaves the menu faded out, no dismisses the menu so that play
      // can go on, and close plays the enter animation to return to the menu.
      switch (state) {
        case GiveUpDialog::kClickYes:
          if (BaseGameScene* level = play_dialogs::runningLevel()) level->giveUp();
          break;
        case GiveUpDialog::kClickNo:
          self->dismiss();
          break;
        case GiveUpDialog::kClickClose:
          self->showEnterAnimation(0);
          break;
        default:
          break;
      }
    });
  } else {
    engine::log("[Dialogs] the give-up question could not be opened; the menu comes back");
    showEnterAnimation(0);
  }
  Stats::onEvent("Pause_exit");
}
