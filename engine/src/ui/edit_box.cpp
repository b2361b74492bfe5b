#include "engine/ui/edit_box.h"

#include <algorithm>
#include <cctype>

#include "engine/base/log.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/scene/describer.h"

namespace engine::ui {

namespace {

constexpr int kBackgroundZ = -1;
constexpr const char* kPasswordDot = "\u25CF";

bool continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// The length of the well-formed UTF-8 sequence at text[i], or 1 for a byte that starts none.
size_t sequenceLength(const std::string& text, size_t i) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b = at(i);
  const size_t left = text.size() - i;
  if (b < 0x80) return 1;
  size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    if (b == 0xE0) lo = 0xA0;  // no overlong forms
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 1;
  }
  if (left < len || at(i + 1) < lo || at(i + 1) > hi) return 1;
  for (size_t k = 2; k < len; ++k)
    if (!continuation(at(i + k))) return 1;
  return len;
}

size_t countCodePoints(const std::string& text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); i += sequenceLength(text, i)) ++n;
  return n;
}

// The first maxCodePoints code points of text; all of it when maxCodePoints <= 0.
std::string cutToCodePoints(const std::string& text, int maxCodePoints) {
  if (maxCodePoints <= 0) return text;
  size_t i = 0;
  for (int n = 0; n < maxCodePoints && i < text.size(); ++n) i += sequenceLength(text, i);
  return text.substr(0, i);
}

bool isFontFile(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".ttf";
}

void applyFont(Label* label, const std::string& name, int size) {
  if (isFontFile(name)) {
    label->setTrueTypeConfig({name, static_cast<float>(size), 0});
  } else {
    label->setSystemFontName(name);
    label->setSystemFontSize(static_cast<float>(size));
  }
}

}  // namespace

EditBox* EditBox::create(const Size& size, NineSliceSprite* normal, NineSliceSprite* pressed,
                         NineSliceSprite* disabled) {
  auto* e = new EditBox();
  if (!e->initWithSizeAndBackground(size, normal, pressed, disabled)) {
    e->release();
    return nullptr;
  }
  e->autorelease();
  return e;
}

EditBox::EditBox() = default;
EditBox::~EditBox() = default;

bool EditBox::initWithSizeAndBackground(const Size& size, NineSliceSprite* normal, NineSliceSprite* pressed,
                                        NineSliceSprite* disabled) {
  if (!Widget::init()) return false;
  if (!normal) normal = NineSliceSprite::create();
  if (!normal) return false;
  normal_ = normal;
  pressed_ = pressed;
  disabled_ = disabled;
  for (NineSliceSprite* bg : {normal_, pressed_, disabled_})
    if (bg) addChild(bg, kBackgroundZ);

  textLabel_ = Label::createWithSystemFont("", fontName_, static_cast<float>(fontSize_));
  placeholderLabel_ = Label::createWithSystemFont("", placeholderFontName_, static_cast<float>(placeholderFontSize_));
  if (!textLabel_ || !placeholderLabel_) return false;
  textLabel_->setTextColor(fontColor_);
  placeholderLabel_->setTextColor(placeholderFontColor_);
  addChild(textLabel_);
  addChild(placeholderLabel_);

  setContentSize(size);
  refreshLabels();
  show(look_);
  setTouchEnabled(true);
  return true;
}

void EditBox::describe(Describer& out) const {
  // What the box shows: a password stays hidden in dumps too.
  out.text("text", textLabel_ ? textLabel_->getString() : std::string());
  out.text("placeholder", placeholder_);
  if (editing_) out.flag("editing", true);
}

// ---------------------------------------------------------------- text and look

void EditBox::setText(const std::string& text) {
  text_ = cutToCodePoints(text, maxLength_);
  refreshLabels();
}

void EditBox::setPlaceholder(const std::string& text) {
  placeholder_ = text;
  refreshLabels();
}

void EditBox::setFontName(const std::string& name) {
  fontName_ = name;
  if (textLabel_) applyFont(textLabel_, fontName_, fontSize_);
}

void EditBox::setFontSize(int size) {
  fontSize_ = size;
  if (textLabel_) applyFont(textLabel_, fontName_, fontSize_);
}

void EditBox::setFontColor(const Color4B& color) {
  fontColor_ = color;
  if (textLabel_) textLabel_->setTextColor(color);
}

void EditBox::setPlaceholderFontName(const std::string& name) {
  placeholderFontName_ = name;
  if (placeholderLabel_) applyFont(placeholderLabel_, placeholderFontName_, placeholderFontSize_);
}

void EditBox::setPlaceholderFontSize(int size) {
  placeholderFontSize_ = size;
  if (placeholderLabel_) applyFont(placeholderLabel_, placeholderFontName_, placeholderFontSize_);
}

void EditBox::setPlaceholderFontColor(const Color4B& color) {
  placeholderFontColor_ = color;
  if (placeholderLabel_) placeholderLabel_->setTextColor(color);
}

void EditBox::setTextHorizontalAlignment(TextHAlign alignment) {
  hAlign_ = alignment;
  placeChildren();
}

void EditBox::setInputFlag(InputFlag flag) {
  inputFlag_ = flag;
  refreshLabels();
}

void EditBox::refreshLabels() {
  if (!textLabel_ || !placeholderLabel_) return;
  std::string shown = text_;
  if (inputFlag_ == InputFlag::Password) {
    shown.clear();
    for (size_t n = countCodePoints(text_); n > 0; --n) shown += kPasswordDot;
  }
  textLabel_->setString(shown);
  placeholderLabel_->setString(placeholder_);
  textLabel_->setVisible(!text_.empty());
  placeholderLabel_->setVisible(text_.empty());
}

void EditBox::setContentSize(const Size& size) {
  Widget::setContentSize(size);
  placeChildren();
}

void EditBox::placeChildren() {
  const Size& s = getContentSize();
  const Vec2 centre{s.width / 2, s.height / 2};
  for (NineSliceSprite* bg : {normal_, pressed_, disabled_}) {
    if (!bg) continue;
    bg->setContentSize(s);
    bg->setPosition(centre);
  }
  for (Label* l : {textLabel_, placeholderLabel_}) {
    if (!l) continue;
    l->setDimensions(s.width, s.height);
    l->setAlignment(hAlign_, TextVAlign::Center);
    l->setPosition(centre);
  }
}

void EditBox::onPressStateChangedToNormal() { show(Look::Normal); }
void EditBox::onPressStateChangedToPressed() { show(Look::Pressed); }
void EditBox::onPressStateChangedToDisabled() { show(Look::Disabled); }

void EditBox::show(Look look) {
  look_ = look;
  if (!normal_) return;  // still being made
  NineSliceSprite* bg = normal_;
  if (look == Look::Pressed && pressed_) bg = pressed_;
  if (look == Look::Disabled && disabled_) bg = disabled_;
  for (NineSliceSprite* b : {normal_, pressed_, disabled_})
    if (b) b->setVisible(b == bg);
}

// ---------------------------------------------------------------- editing

void EditBox::onClickReleased() { openKeyboard(); }

void EditBox::openKeyboard() {
  if (editing_ || !isEnabled()) return;
  RefPtr<EditBox> hold(this);  // the delegate may remove the box
  editing_ = true;
  if (EditBoxDelegate* d = delegate_) {
    RefPtr<Ref> keep(dynamic_cast<Ref*>(d));
    d->editBoxEditingDidBegin(this);
  }
}

void EditBox::closeKeyboard() {
  if (!editing_) return;
  RefPtr<EditBox> hold(this);
  notifyEnd(EditBoxEndAction::Unknown);
}

void EditBox::notifyEnd(EditBoxEndAction action) {
  editing_ = false;
  if (EditBoxDelegate* d = delegate_) {
    RefPtr<Ref> keep(dynamic_cast<Ref*>(d));
    d->editBoxEditingDidEndWithAction(this, action);
  }
}

bool EditBox::simulateTyping(const std::string& text, bool pressReturn) {
  RefPtr<EditBox> hold(this);
  // The delegate of the whole sequence stays alive through it, even when a notification ends
  // the screen that owns it.
  RefPtr<Ref> keep(dynamic_cast<Ref*>(delegate_));
  openKeyboard();
  if (!editing_) {
    log("[EditBox] the box is not editing (disabled?); nothing typed");
    return false;
  }
  setText(text);
  if (EditBoxDelegate* d = delegate_) {
    RefPtr<Ref> keepNow(dynamic_cast<Ref*>(d));
    d->editBoxTextChanged(this, text_);
  }
  if (!pressReturn) return true;
  // A notification may have ended editing already (closeKeyboard); the end is told once.
  if (editing_) notifyEnd(EditBoxEndAction::Return);
  if (EditBoxDelegate* d = delegate_) {
    RefPtr<Ref> keepNow(dynamic_cast<Ref*>(d));
    d->editBoxReturn(this);
  }
  return true;
}

}  // namespace engine::ui
