#pragma once
// The first start's consent: a paragraph in which the privacy policy and the terms of use are
// links, and one accept button. There is no way past it but accepting: no close button, and the
// back key and taps outside do nothing. Accepting stores "acceptPrivacy" as true, then reports 1
// through the dialog callback and closes.
//
// The home scene shows it with zorva::show<PrivacyDialog>() and continues its start from the
// callback. GL thread only.
#include <string>

#include "engine/math/geometry.h"
#include "game/dialogs/popup_base.h"

namespace engine {
class Touch;
class Event;
class Node;
namespace ui {
class RichText;
}
}  // namespace engine

class PrivacyDialog : public PopupBase {
 public:
  // The result reported on acceptance.
  static constexpr int kAccepted = 1;
  // A touch that travels this far or more between its start and end is a drag, not a tap.
  static constexpr float kTapSlop = 5;

  std::string typeName() const override { return "PrivacyDialog"; }

  bool init() override;
  void makeContent() override;

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  // Opens the address when the touch lies on that link's text; answers whether it did.
  bool handleClickLink(engine::Touch* touch, const std::string& address);
  // Whether the touch lies in the node's box, in its parent's space.
  static bool containEvent(engine::Node* node, engine::Touch* touch);

  engine::ui::RichText* getRichText() const { return richText; }

 private:
  using PopupBase::init;

  engine::ui::RichText* richText = nullptr;
  engine::Vec2 touchStart;
};
