#pragma once
// The few calls these widgets make into framework parts that live outside this library: the
// node factory, the label factories and the sound effects. Each stands here with a minimal
// body of the same meaning, so the widgets depend on one place only; where the real function
// is linked in, its body becomes a plain forward to it.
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

// The regular and the bold label factories: a label of the default (bold) font at that size
// and text colour, added to the parent when one is given.
engine::Label* makeLabel(engine::Node* parent, const std::string& text, float size, const engine::Color4B& color);
engine::Label* makeBoldLabel(engine::Node* parent, const std::string& text, float size,
                             const engine::Color4B& color);

// The button click sound (sound effect 0).
void playClickSound();

}  // namespace zorva::ext
