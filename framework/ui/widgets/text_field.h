#pragma once
// The one-line text input of the system: an engine edit box inside a thin outlined rectangle.
// Made with make<TextField>(parent, size, fontSize); the field's anchor is its middle and its
// content size the given size, the edit box 16 narrower and 8 lower, centred in it.
#include <string>

#include "engine/math/color.h"
#include "engine/math/geometry.h"
#include "engine/scene/node.h"
#include "engine/ui/edit_box.h"

namespace engine {
class DrawNode;
}

namespace zorva {

class TextField : public engine::Node, public engine::ui::EditBoxDelegate {
 public:
  ~TextField() override;
  // The outline in (51, 51, 51), the edit box with that text colour and the font size cut to
  // an integer; this field is the box's delegate.
  virtual bool init(const engine::Size& size, float fontSize);
  std::string typeName() const override { return "TextField"; }

  void setInputMode(engine::ui::InputMode mode);
  void setInputFlag(engine::ui::InputFlag flag);
  void setString(const std::string& text);
  std::string getString() const;
  void setFontColor(const engine::Color4B& color);
  // Redraws the outline in that colour.
  void setOutlineColor(const engine::Color4B& color);

  // ---- edit box notifications: only the start of editing is logged.
  void editBoxEditingDidBegin(engine::ui::EditBox* editBox) override;
  void editBoxEditingDidEndWithAction(engine::ui::EditBox* editBox, engine::ui::EditBoxEndAction action) override;
  void editBoxReturn(engine::ui::EditBox* editBox) override;
  void editBoxTextChanged(engine::ui::EditBox* editBox, const std::string& text) override;

  engine::ui::EditBox* getEditBox() const { return editBox_; }
  engine::DrawNode* getOutline() const { return outline_; }

 private:
  void drawOutline(const engine::Color4B& color);

  // Children of this field (held by the child list).
  engine::DrawNode* outline_ = nullptr;
  engine::ui::EditBox* editBox_ = nullptr;
};

}  // namespace zorva
