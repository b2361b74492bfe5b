#pragma once
// The texture atlas of a skeleton: the text file that lists page images and the named regions
// cut from each page. Only the names are read: region geometry (positions, sizes, rotation)
// matters to nothing that runs headless.
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/render/texture.h"

namespace engine::skel {

struct AtlasPage {
  std::string name;                  // as written in the atlas
  std::string image;                 // the name resolved next to the atlas file
  std::vector<std::string> regions;  // in file order
};

class Atlas : public Ref {
 public:
  // Autoreleased; nullptr with a log line when the file is missing or is not an atlas.
  static Atlas* load(const std::string& atlasFile);
  // The same from text already read; `atlasFile` names the file for page resolution and logs.
  static Atlas* parse(const std::string& text, const std::string& atlasFile);

  const std::string& getFile() const { return file_; }
  const std::vector<AtlasPage>& pages() const { return pages_; }
  // Each page's image, resolved next to the atlas file ("anim/bomb.atlas" with the page
  // "bomb.png" gives "anim/bomb.png"), in page order.
  const std::vector<std::string>& pageImages() const { return pageImages_; }
  // The page's texture from the texture cache, or null when its image was not found. Loaded by
  // load(); an atlas made with parse() has none.
  Texture2D* pageTexture(size_t page) const;
  // Every region of every page, in file order.
  std::vector<std::string> regionNames() const;
  bool hasRegion(const std::string& name) const;

 private:
  Atlas() = default;

  std::string file_;
  std::vector<AtlasPage> pages_;
  std::vector<std::string> pageImages_;
  std::vector<RefPtr<Texture2D>> pageTextures_;
};

}  // namespace engine::skel
