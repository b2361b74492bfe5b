#pragma once
// The two popups that ask the player to update the app.
//
// PushUpdateDialog: the fixed offer a store link opens (zorva::show<PushUpdateDialog>()). Its
// update button opens the store page, or shows "No internet!" while offline; only its close
// button closes it.
//
// UpdateDialog: the game's face for the server's update message. The update checker builds it
// through the factory the home scene hands over (makeUpdateDialog), binds the message (title,
// text, one to three buttons whose actions the framework's base carries out; an "openUrl"
// address opens only when it is http or https) and adds it to the running scene. The dialog
// then sizes its panel to the text and buttons. It moves with the player through a custom
// transition, and neither the back key nor a tap outside closes it. GL thread only.
#include <string>

#include "engine/math/geometry.h"
#include "framework/ui/update/base_update_dialog.h"
#include "game/dialogs/popup_base.h"

namespace engine {
class ClippingNode;
class NineSliceSprite;
}  // namespace engine

class PushUpdateDialog : public PopupBase {
 public:
  std::string typeName() const override { return "PushUpdateDialog"; }
  bool init() override;
  void makeContent() override;

 private:
  using PopupBase::init;
};

class UpdateDialog : public zorva::BaseUpdateDialog {
 public:
  // The panel before the message is bound.
  static constexpr float kBoardWidth = 650;
  static constexpr float kBoardHeight = 626;
  // The dim layer's alpha at the end of the pop-in.
  static constexpr uint8_t kDimOpacity = 178;

  std::string typeName() const override { return "UpdateDialog"; }

  bool init(float delay) override;
  void makeContent() override;
  void showEnterAnimation(float delay) override;
  void showExitAnimation() override;
  engine::Label* getTitleLabel() override;
  engine::Label* getMessageLabel() override;
  // A new button for the message's button at that index, added to the content and tagged with
  // the index: green for 0, yellow for 1, a text link for the others.
  zorva::FlatButton* getButton(int index) override;
  void updateLayout() override;
  virtual void hideSelf();
  virtual void showSelf();

  void makeBackground();
  // The frame takes the size, the clipping stencil 50 less each way.
  void setBoardSize(const engine::Size& size);

  engine::NineSliceSprite* getFrame() const { return frame; }
  const engine::Size& getBoardSize() const { return boardSize; }

 private:
  using zorva::BaseUpdateDialog::showEnterAnimation;
  using zorva::BaseUpdateDialog::showExitAnimation;

  engine::Size boardSize{kBoardWidth, kBoardHeight};
  engine::NineSliceSprite* frame = nullptr;
  engine::NineSliceSprite* mask = nullptr;
  engine::ClippingNode* clip = nullptr;
};

// The factory the update checker is handed: a new UpdateDialog with no delay, null when it
// cannot be built.
zorva::BaseUpdateDialog* makeUpdateDialog();
