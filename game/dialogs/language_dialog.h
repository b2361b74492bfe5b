#pragma once
// The language chooser of the settings dialog: every offered language by its own name in a
// vertical list, the current one marked and scrolled into view. A tap marks the row, switches
// the language when it differs, closes the dialog and rebuilds the running scene from its saved
// state (also for the current language), so every text is drawn again in the new language.
// Only the close button and a choice close it. GL thread only.
#include <string>
#include <vector>

#include "framework/services/i18n/localization.h"
#include "framework/ui/button/flat_button.h"
#include "game/dialogs/popup_base.h"

namespace engine {
class Sprite;
namespace ui {
class ListView;
}
}  // namespace engine

// One row: the language's name, an empty circle at the right end that takes a check mark while
// the row is marked, and a divider along the bottom unless it is the last row.
class LangItem : public zorva::FlatButton {
 public:
  static constexpr float kWidth = 475;
  static constexpr float kHeight = 102;

  std::string typeName() const override { return "LangItem"; }
  bool init(zorva::LanguageType language, bool last);
  // Nothing when the row is already in that state.
  void setChecked(bool marked);
  bool isChecked() const { return checked; }
  zorva::LanguageType getLanguage() const { return language; }
  engine::Sprite* getCheckMark() const { return checkMark; }

 private:
  using zorva::FlatButton::init;

  engine::Sprite* checkMark = nullptr;
  engine::Sprite* circle = nullptr;
  bool checked = false;
  zorva::LanguageType language = zorva::LanguageType::English;
};

class LanguageDialog : public PopupBase {
 public:
  std::string typeName() const override { return "LanguageDialog"; }
  bool init() override;
  void makeContent() override;
  // A row with its tap handler; null when the row cannot be made.
  LangItem* createItem(zorva::LanguageType language, bool last);

  engine::ui::ListView* getList() const { return list; }
  std::vector<LangItem*> getItems() const;

 private:
  using PopupBase::init;
  void choose(LangItem* item);

  engine::ui::ListView* list = nullptr;
};
