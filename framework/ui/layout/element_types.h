#pragma once
// The framework's element types that code also builds on their own, and image references: a
// text naming a sprite frame of the sprite-frame cache, else an image file.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/render/nine_slice_sprite.h"
#include "engine/render/sprite.h"
#include "engine/text/label.h"
#include "framework/services/util/nodes.h"
#include "framework/ui/widgets/spine_animation.h"

namespace zorva {

using json = nlohmann::json;

// The "Label" element: localised "text", "textSize" (24), the font by "font", "system", "bold"
// and "light", then its box, colour, shadow, alignment and outline keys.
engine::Label* createLabel(const json& element);
// The "BMFont" element: localised "text" in the bitmap font file "font".
engine::Label* createBMFontLabel(const json& element);

// The "Spine" element: the skeleton "src" + ".json" with the atlas "src" + ".atlas", its
// "Animation" and "Random" children played, then its "skin"; null when it cannot be loaded.
SpineAnimation* createSpine(const json& element);

}  // namespace zorva
