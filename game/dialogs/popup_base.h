#pragma once
// The game's popups: one look and one motion on the framework's modal dialog. A dim full-screen
// layer holds a 9-slice panel ("frame") of a fixed size with a clipped picture body, the
// dialog's content, an optional close button in its top-right corner and an optional title. The
// panel pops in on entry and shrinks on exit; hideSelf and showSelf let a popup step aside while
// another one is in front of it and come back with the full pop-in.
//
// A concrete popup sets its panel size in its own init (calling PopupBase::init or
// DialogWithHud::init), builds its content in makeContent and is put on the running scene by
// zorva::show. It closes only through its own buttons unless it sets a close flag after init.
// The close button is the child "btn_close" of `frame`; a popup that wants another close
// behaviour replaces that button's click handler. GL thread only.
#include <string>

#include "engine/math/geometry.h"
#include "framework/ui/dialog/dialog_base.h"

namespace engine {
class NineSliceSprite;
class Node;
}  // namespace engine

class CoinHud;

class PopupBase : public zorva::DialogBase {
 public:
  // The dim layer's alpha at the end of the pop-in, unless makeContent sets another.
  static constexpr uint8_t kDimOpacity = 221;
  // The distance of the close button's centre from the panel's top-right corner.
  static constexpr float kCloseInset = 20;
  static constexpr int kFrontZ = 10;

  std::string typeName() const override { return "PopupBase"; }

  // Builds the popup and starts its pop-in after `delay`; false only when the layer cannot be
  // initialised.
  virtual bool init(const engine::Size& size, float delay);
  // Adds the title layout "layout/popup_title.xml" with {"title": text} to the panel; each call
  // adds one more, and `title` is the last. The text comes localised.
  void setTitle(const std::string& text);

  void showEnterAnimation(float delay) override;
  void showExitAnimation() override;
  // Steps aside: the panel shrinks and the layer fades out, but the popup stays in the scene
  // and keeps swallowing touches.
  virtual void hideSelf();
  // Comes back with the whole pop-in.
  virtual void showSelf();

  engine::NineSliceSprite* getFrame() const { return frame; }
  engine::Node* getTitle() const { return title; }
  const engine::Size& getPanelSize() const { return size; }
  uint8_t getBgOpacity() const { return bgOpacity; }

 protected:
  using zorva::DialogBase::init;
  using zorva::DialogBase::showEnterAnimation;
  using zorva::DialogBase::showExitAnimation;
  // The panel, its body and the close button; called by init only.
  void makeBackground();

  engine::Size size;
  engine::NineSliceSprite* frame = nullptr;
  engine::Node* title = nullptr;
  // Cleared by a subclass before init for a panel without a close button.
  bool showCloseButton = true;
};

// A popup with the coin counter near the screen's top-right corner for as long as it is open
// (the dialogs around play). The counter fades with the panel and leaves with the popup.
class DialogWithHud : public PopupBase {
 public:
  // The counter's place: this far left of the screen's right edge and below the top of the safe
  // area.
  static constexpr float kHudRightInset = 171;
  static constexpr float kHudTopInset = 86;

  std::string typeName() const override { return "DialogWithHud"; }

  // The counter, then PopupBase::init(size, 0); its result.
  bool init(const engine::Size& size);

  void showEnterAnimation(float delay) override;
  void showExitAnimation() override;
  void hideSelf() override;
  void showSelf() override;

  CoinHud* getCoinHud() const { return coinHud; }

 protected:
  using PopupBase::init;
  using PopupBase::showEnterAnimation;
  using PopupBase::showExitAnimation;

  CoinHud* coinHud = nullptr;
};
