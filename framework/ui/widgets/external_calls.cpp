#include "framework/ui/widgets/external_calls.h"

#include "engine/text/label.h"
#include "framework/ui/button/click_sound.h"
#include "framework/ui/text/label_factory.h"

namespace zorva::ext {

engine::Label* makeLabel(engine::Node* parent, const std::string& text, float size, const engine::Color4B& color) {
  return zorva::makeLabel(parent, text, size, color);
}

engine::Label* makeBoldLabel(engine::Node* parent, const std::string& text, float size,
                             const engine::Color4B& color) {
  return zorva::makeBoldLabel(parent, text, size, color);
}

void playClickSound() { zorva::playClickSound(); }

}  // namespace zorva::ext
