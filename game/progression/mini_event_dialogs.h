#pragma once
// The mini event's two popups. The welcome (MiniEventOpenDialog) shows the event picture with its
// progress and count-down above the stage's text, and its one button starts the player's next
// level; opened when the event starts it has no close button, so the only way on is to play, and
// from the chapter map's event button it has one. The finish (MiniEventDoneDialog) is shown once
// when every stage is done and closes through its button. Both read their texts from the active
// event's string tables; the callers open them only while an event is active. GL thread only.
#include <string>

#include "game/dialogs/popup_base.h"

class MiniEventOpenDialog : public PopupBase {
 public:
  static constexpr const char* kLayout = "layout/minievent_open_dialog.xml";

  std::string typeName() const override { return "MiniEventOpenDialog"; }
  using PopupBase::init;
  // As opened when the event starts: no close button.
  bool init() override { return init(false); }
  bool init(bool closable);
  void initBtnCallback();
  void makeContent() override;

  // The welcome text of a pattern: each "%d" shows the count, "%%" one percent sign, and any
  // other '%' stays as it is; then the bold marks (boldMarks).
  static std::string welcomeText(const std::string& pattern, int count);
  // "<b>" and "</b>" become the rich text's 34-point dark red font and its end.
  static std::string boldMarks(std::string text);

  // Starts the player's next level: the current puzzle, or the hidden level once the last
  // world is done, as a tutorial when the level is one. Never the memory flip mode.
  static void playNextLevel();
};

class MiniEventDoneDialog : public PopupBase {
 public:
  static constexpr const char* kLayout = "layout/mini_event_finish_dialog.xml";

  std::string typeName() const override { return "MiniEventDoneDialog"; }
  using PopupBase::init;
  bool init(float delay) override;
  void makeContent() override;
};
