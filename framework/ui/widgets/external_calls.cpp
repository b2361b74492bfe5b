#include "framework/ui/widgets/external_calls.h"

#include "app/sounds.h"
#include "engine/text/label.h"

namespace zorva::ext {

namespace {

engine::Label* ttfLabel(engine::Node* parent, const std::string& text, const std::string& font, float size,
                        const engine::Color4B& color) {
  engine::Label* label = engine::Label::createWithTTF(text, font, size);
  if (!label) return nullptr;
  label->setTextColor(color);
  if (parent) parent->addChild(label);
  return label;
}

}  // namespace

engine::Label* makeLabel(engine::Node* parent, const std::string& text, float size, const engine::Color4B& color) {
  return ttfLabel(parent, text, "fonts/Roboto-Regular.ttf", size, color);
}

engine::Label* makeBoldLabel(engine::Node* parent, const std::string& text, float size,
                             const engine::Color4B& color) {
  return ttfLabel(parent, text, "fonts/Roboto-Bold.ttf", size, color);
}

void playClickSound() { Sounds::playEffect(Sounds::EffectType(0)); }

}  // namespace zorva::ext
