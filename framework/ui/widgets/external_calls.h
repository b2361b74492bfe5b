#pragma once
// The few calls these widgets make into other framework parts: the node factory, the label
// factories and the sound effects, gathered so the widgets depend on one place only. The label
// factories forward to the framework's own; the node factory keeps a minimal body of the same
// meaning until the framework's one exists.
#include <string>
#include <utility>

#include "engine/math/color.h"
#include "engine/scene/node.h"
#include "framework/ui/dialog/factories.h"

namespace engine {
class Label;
}

namespace zorva::ext {

// The node factory: a new T initialised with the arguments, null (and destroyed) when init
// fails; otherwise added to the parent (when one is given) with its own local z, autoreleased.
template <class T, class... A>
T* makeNode(engine::Node* parent, A&&... args) {
  return zorva::make<T>(parent, std::forward<A>(args)...);
}

// The regular and the bold label factories (the current language's default fonts).
engine::Label* makeLabel(engine::Node* parent, const std::string& text, float size, const engine::Color4B& color);
engine::Label* makeBoldLabel(engine::Node* parent, const std::string& text, float size,
                             const engine::Color4B& color);

// The button click sound (the player the game installs; see button/click_sound.h).
void playClickSound();

}  // namespace zorva::ext
