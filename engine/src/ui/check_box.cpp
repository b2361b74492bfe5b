#include "engine/ui/check_box.h"

#include "engine/base/log.h"
#include "engine/render/sprite.h"
#include "engine/scene/describer.h"

namespace engine::ui {

namespace {

constexpr int kBackgroundZ = 0;
constexpr int kCrossZ = 1;

bool hasPicture(const Sprite* s) { return s && s->getTexture(); }

template <class Init>
CheckBox* make(Init&& init) {
  auto* c = new CheckBox();
  if (!c->init()) {
    c->release();
    return nullptr;
  }
  init(c);
  c->autorelease();
  return c;
}

}  // namespace

CheckBox* CheckBox::create() {
  return make([](CheckBox*) {});
}

CheckBox* CheckBox::create(const std::string& background, const std::string& cross, TextureResType type) {
  return make([&](CheckBox* c) { c->loadTextures(background, "", cross, "", "", type); });
}

CheckBox* CheckBox::create(const std::string& background, const std::string& backgroundSelected,
                           const std::string& cross, const std::string& backgroundDisabled,
                           const std::string& crossDisabled, TextureResType type) {
  return make([&](CheckBox* c) {
    c->loadTextures(background, backgroundSelected, cross, backgroundDisabled, crossDisabled, type);
  });
}

CheckBox::CheckBox() = default;
CheckBox::~CheckBox() = default;

bool CheckBox::init() {
  if (!Widget::init()) return false;
  // Each picture is an empty sprite until loaded, so the look never has to ask which exist.
  loadTextures("", "", "", "", "");
  setTouchEnabled(true);
  show(Look::Normal);
  return true;
}

void CheckBox::describe(Describer& out) const { out.flag("selected", selected_); }

void CheckBox::loadTextures(const std::string& background, const std::string& backgroundSelected,
                            const std::string& cross, const std::string& backgroundDisabled,
                            const std::string& crossDisabled, TextureResType type) {
  loadTextureBackGround(background, type);
  loadTextureBackGroundSelected(backgroundSelected, type);
  loadTextureFrontCross(cross, type);
  loadTextureBackGroundDisabled(backgroundDisabled, type);
  loadTextureFrontCrossDisabled(crossDisabled, type);
}

void CheckBox::loadTextureBackGround(const std::string& name, TextureResType type) {
  load(background_, name, type, kBackgroundZ);
  setContentSize(background_->getContentSize());
}

void CheckBox::loadTextureBackGroundSelected(const std::string& name, TextureResType type) {
  load(backgroundSelected_, name, type, kBackgroundZ);
}

void CheckBox::loadTextureFrontCross(const std::string& name, TextureResType type) { load(cross_, name, type, kCrossZ); }

void CheckBox::loadTextureBackGroundDisabled(const std::string& name, TextureResType type) {
  load(backgroundDisabled_, name, type, kBackgroundZ);
}

void CheckBox::loadTextureFrontCrossDisabled(const std::string& name, TextureResType type) {
  load(crossDisabled_, name, type, kCrossZ);
}

void CheckBox::load(Sprite*& slot, const std::string& name, TextureResType type, int z) {
  // A picture that cannot be had is logged by the sprite; the state then shows nothing.
  Sprite* made = nullptr;
  if (!name.empty()) made = type == TextureResType::Plist ? Sprite::createWithSpriteFrameName(name) : Sprite::create(name);
  if (!made) made = Sprite::create();
  if (slot) removeChild(slot, true);
  slot = made;
  addChild(made, z);
  centrePictures();
  show(look_);
}

void CheckBox::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  show(look_);
}

void CheckBox::setContentSize(const Size& size) {
  Widget::setContentSize(size);
  centrePictures();
}

void CheckBox::centrePictures() {
  const Size& s = getContentSize();
  for (Sprite* p : {background_, backgroundSelected_, cross_, backgroundDisabled_, crossDisabled_})
    if (p) p->setPosition(s.width / 2, s.height / 2);
}

void CheckBox::onPressStateChangedToNormal() { show(Look::Normal); }
void CheckBox::onPressStateChangedToPressed() { show(Look::Pressed); }
void CheckBox::onPressStateChangedToDisabled() { show(Look::Disabled); }

void CheckBox::show(Look look) {
  look_ = look;
  // Still being made.
  if (!background_ || !backgroundSelected_ || !cross_ || !backgroundDisabled_ || !crossDisabled_) return;
  Sprite* box = background_;
  if (look == Look::Pressed && hasPicture(backgroundSelected_)) box = backgroundSelected_;
  if (look == Look::Disabled && hasPicture(backgroundDisabled_)) box = backgroundDisabled_;
  Sprite* mark = nullptr;
  if (selected_) mark = look == Look::Disabled && hasPicture(crossDisabled_) ? crossDisabled_ : cross_;
  for (Sprite* p : {background_, backgroundSelected_, backgroundDisabled_}) p->setVisible(p == box);
  for (Sprite* p : {cross_, crossDisabled_}) p->setVisible(p == mark);
}

void CheckBox::onClickReleased() {
  RefPtr<CheckBox> hold(this);  // the listener may remove the box
  setSelected(!selected_);
  if (eventCallback_) {
    auto fn = eventCallback_;  // the listener may replace itself
    fn(this, selected_ ? CheckBoxEvent::Selected : CheckBoxEvent::Unselected);
  }
}

}  // namespace engine::ui
