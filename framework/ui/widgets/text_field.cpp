/*
 * Builds an outlined text input from two child nodes and passes text, colour and input settings on
 * to the edit box. init must run first: it creates both children and registers this field for the
 * box's notifications. Until a box exists the setters do nothing and getString returns an empty
 * string.
 */
#include "framework/ui/widgets/text_field.h"

#include "engine/base/log.h"
#include "engine/render/draw_node.h"
#include "engine/render/nine_slice_sprite.h"

namespace zorva {

namespace {
const engine::Color4B kInk(51, 51, 51, 255);
}  // namespace

TextField::~TextField() {
  // The box outlives this field only while an autorelease pool still holds it.
  if (editBox_ && editBox_->getDelegate() == this) editBox_->setDelegate(nullptr);
}

bool TextField::init(const engine::Size& size, float fontSize) {
  if (!Node::init()) return false;
  outline_ = engine::DrawNode::create(2);
  if (!outline_) return false;
  addChild(outline_);
  setContentSize(size);
  // The content size must already be set, because drawOutline takes the rectangle from it.
  drawOutline(kInk);

  // A field of 300 by 60 gets a box of 284 by 52 centred at (150, 30), which leaves 8 free at each
  // side and 4 above and below.
  editBox_ = engine::ui::EditBox::create(engine::Size(size.width - 16, size.height - 8), engine::NineSliceSprite::create());
  if (!editBox_) return false;
  editBox_->setFontColor(kInk);
  editBox_->setFontSize(static_cast<int>(fontSize));
  editBox_->setPosition(size.width / 2, size.height / 2);
  addChild(editBox_);
  editBox_->setDelegate(this);
  setAnchorPoint({0.5f, 0.5f});
  return true;
}

void TextField::drawOutline(const engine::Color4B& color) {
  if (!outline_) return;
  // A draw node keeps what was drawn before, so without this the old rectangle would stay under
  // the new colour.
  outline_->clear();
  const engine::Size s = getContentSize();
  outline_->drawRect({0, 0}, {s.width, s.height}, engine::Color4F(color));
}

void TextField::setInputMode(engine::ui::InputMode mode) {
  if (editBox_) editBox_->setInputMode(mode);
}

void TextField::setInputFlag(engine::ui::InputFlag flag) {
  if (editBox_) editBox_->setInputFlag(flag);
}

void TextField::setString(const std::string& text) {
  if (editBox_) editBox_->setText(text);
}

std::string TextField::getString() const { return editBox_ ? editBox_->getText() : std::string(); }

void TextField::setFontColor(const engine::Color4B& color) {
  if (editBox_) editBox_->setFontColor(color);
}

void TextField::setOutlineColor(const engine::Color4B& color) { drawOutline(color); }

void TextField::editBoxEditingDidBegin(engine::ui::EditBox*) { engine::log("editBoxEditingDidBegin"); }

void TextField::editBoxEditingDidEndWithAction(engine::ui::EditBox*, engine::ui::EditBoxEndAction) {}

void TextField::editBoxReturn(engine::ui::EditBox*) {}

void TextField::editBoxTextChanged(engine::ui::EditBox*, const std::string&) {}

}  // namespace zorva
