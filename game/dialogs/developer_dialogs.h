#pragma once
// Two tools for the people who make the levels; nothing in the game opens them.
//   NewSizeDialog            a board size chooser, 7 x 9 at first, each side stepped by its own
//                            minus and plus buttons without bounds; "NEW" hands the size to the
//                            callback (none set: it only closes)
//   PuzzleCheckResultDialog  the data check of every world and board record (level_check.h) as
//                            one line per error under a result line
// GL thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "framework/ui/dialog/dialog_base.h"
#include "game/dialogs/popup_base.h"

namespace engine {
class Label;
}

class NewSizeDialog : public zorva::DialogBase {
 public:
  using SizeCallback = std::function<void(int width, int height)>;
  static constexpr float kWidth = 662, kHeight = 600;

  std::string typeName() const override { return "NewSizeDialog"; }
  void makeContent() override;
  void setSizeCallback(SizeCallback callback) { onNew_ = std::move(callback); }

  int getBoardWidth() const { return width_; }
  int getBoardHeight() const { return height_; }
  engine::Label* getWidthLabel() const { return widthLabel_; }
  engine::Label* getHeightLabel() const { return heightLabel_; }

 private:
  void step(int& value, int by, engine::Label* label);

  int width_ = 7;
  int height_ = 9;
  engine::Label* widthLabel_ = nullptr;
  engine::Label* heightLabel_ = nullptr;
  SizeCallback onNew_;
};

class PuzzleCheckResultDialog : public PopupBase {
 public:
  static constexpr float kWidth = 610, kHeight = 626;

  std::string typeName() const override { return "PuzzleCheckResultDialog"; }
  using PopupBase::init;
  bool init();
  // The content, then the check of every world.
  void makeContent() override;

  engine::Label* getResultLabel() const { return result_; }
  const std::vector<engine::RefPtr<engine::Label>>& getErrorLabels() const { return errors_; }

 private:
  engine::Label* result_ = nullptr;
  std::vector<engine::RefPtr<engine::Label>> errors_;
};
