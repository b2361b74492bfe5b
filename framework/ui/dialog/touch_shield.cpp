#include "framework/ui/dialog/touch_shield.h"

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/events/event_dispatcher.h"
#include "engine/events/event_listener.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/text/label.h"
#include "framework/services/util/nodes.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/text/label_factory.h"

namespace zorva {
namespace {

constexpr int kToastLocalZ = 1000;
constexpr float kToastWrapWidth = 400;
constexpr const char* kToastBackground = "toast_bg.png";

}  // namespace

void ShallowTouches::onEnter() {
  Node::onEnter();
  auto* listener = engine::TouchListener::create();
  listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
  listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
  listener->setSwallowTouches(true);
  getEventDispatcher()->addListener(listener, this);
  registerKeyboardEvents(this);
}

void ShallowTouches::onExit() {
  getEventDispatcher()->removeListenersFor(this, false);
  Node::onExit();
}

bool ShallowTouches::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void ShallowTouches::onTouchEnded(engine::Touch*, engine::Event*) {
  if (touchEndedCallback) touchEndedCallback();
}

void ShallowTouches::onKeyPressed(engine::KeyCode key, engine::Event* event) {
  if (swallowBackKey && isBackKey(key)) event->stopPropagation();
}

void ShallowTouches::onKeyReleased(engine::KeyCode key, engine::Event* event) {
  if (swallowBackKey && isBackKey(key)) event->stopPropagation();
}

void Toast::show(const std::string& text, engine::Vec2 offset) {
  engine::Scene* running = engine::Director::getInstance()->getRunningScene();
  if (!running) return;
  auto* toast = new Toast();
  if (!toast->init(text, offset)) {
    delete toast;
    return;
  }
  running->addChild(toast, kToastLocalZ);
  toast->autorelease();
}

bool Toast::init(const std::string& text, engine::Vec2 offset) {
  using namespace engine;
  if (!Node::init()) return false;
  const Rect caps(12, 12, 8, 12);
  NineSliceSprite* bg = makeNineSliceFromImage(kToastBackground, caps);
  if (!bg) return false;
  addChild(bg);

  Label* label = makeLabel(bg, text, 32, Color4B(255, 255, 255, 255));
  Size labelSize;
  if (label) {
    label->setHorizontalAlignment(TextHAlign::Center);
    if (label->getContentSize().width * label->getScaleX() > kToastWrapWidth) label->setDimensions(kToastWrapWidth, 0);
    labelSize = label->getContentSize();
  }
  const Size bgSize = labelSize + Size(120, 40);
  bg->setContentSize(bgSize);
  const Size visible = Director::getInstance()->getVisibleSize();
  bg->setPosition(offset.x + visible.width * 0.5f, offset.y + visible.height * 0.25f);
  if (label) label->setPosition(bgSize.width / 2, bgSize.height / 2);

  setCascadeOpacityEnabled(true);
  bg->setCascadeOpacityEnabled(true);
  setOpacity(0);
  runAction(Sequence::create(FadeIn::create(0.2f), DelayTime::create(1.0f), FadeOut::create(0.2f),
                             RemoveSelf::create(true)));
  return true;
}

}  // namespace zorva
