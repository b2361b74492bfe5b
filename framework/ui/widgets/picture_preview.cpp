#include "framework/ui/widgets/picture_preview.h"

#include <algorithm>

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/events/event_dispatcher.h"
#include "engine/events/event_listener.h"
#include "engine/render/color_layer.h"
#include "engine/render/sprite.h"
#include "engine/scene/director.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/layout/element_types.h"
#include "framework/ui/layout/placement.h"

namespace zorva {
namespace {

constexpr int kShieldLocalZ = 1000;
constexpr float kCloseSeconds = 0.1f;

}  // namespace

PictureView::~PictureView() = default;

bool PictureView::init(const std::string& image) {
  using namespace engine;
  if (!Widget::init()) return false;
  const Size visible = Director::getInstance()->getVisibleSize();
  setContentSize(visible);
  if (auto* black = ColorLayer::create(Color4B(0, 0, 0, 255))) addChild(black, -1);

  picture_ = makeSpriteFromImage(image);
  if (picture_) {
    addChild(picture_);
    Size size = picture_->getContentSize();
    if (size.width * size.height > visible.width * visible.height) {
      const float factor = std::min(visible.width / size.width, visible.height / size.height);
      size = Size(size.width * factor, size.height * factor);
    }
    picture_->setContentSize(Size(std::min(size.width, visible.width), std::min(size.height, visible.height)));
    Align(picture_).centerX(0).centerY(0);
  }
  Align(this).centerX(0).centerY(0);
  return true;
}

void PictureView::dismiss() {
  using namespace engine;
  if (closing) return;
  closing = true;
  if (auto* shield = zorva::make<ShallowTouches>(nullptr)) addChild(shield, kShieldLocalZ);
  runAction(Spawn::create(Sequence::create(FadeOut::create(kCloseSeconds), RemoveSelf::create(true)),
                          ScaleTo::create(kCloseSeconds, 0)));
}

void PictureView::onEnter() {
  Widget::onEnter();
  auto* touches = engine::TouchListener::create();
  touches->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
  touches->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
  touches->setSwallowTouches(true);
  getEventDispatcher()->addListener(touches, this);
  registerKeyboardEvents(this);
}

void PictureView::onExit() {
  getEventDispatcher()->removeListenersFor(this, false);
  Widget::onExit();
}

bool PictureView::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void PictureView::onTouchEnded(engine::Touch*, engine::Event*) { dismiss(); }

// The back key closes the preview alone: a dialog or scene underneath must not close with it.
void PictureView::onKeyPressed(engine::KeyCode key, engine::Event* event) {
  if (isBackKey(key)) event->stopPropagation();
}

void PictureView::onKeyReleased(engine::KeyCode key, engine::Event* event) {
  if (!isBackKey(key)) return;
  event->stopPropagation();
  dismiss();
}

}  // namespace zorva
