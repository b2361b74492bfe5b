#pragma once
// How the URL sprites find a picture by name: a sprite frame of that name first, else an image
// file; and how they give a texture back to the texture cache once nothing else shows it.
#include <string>

#include "engine/render/sprite.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture.h"

namespace zorva::picture {

engine::SpriteFrame* frameNamed(const std::string& name);
// Autoreleased; null (logged) when the name is neither a frame nor a readable picture file.
engine::Sprite* makeSprite(const std::string& name);
// Shows the frame, or the whole picture of the file, as the sprite's image; false (logged, the
// sprite unchanged) when neither can be had.
bool show(engine::Sprite* sprite, const std::string& name);
// A frame over the whole picture of the frame or file of that name; null when neither exists.
engine::SpriteFrame* frameOrFile(const std::string& name);
// Removes the texture from the director's texture cache when it has at most `holders`
// references left (the cache's own among them). Nothing happens once the director is gone.
void releaseIfUnshared(engine::Texture2D* texture, unsigned holders);

}  // namespace zorva::picture
