#include "engine/skel/atlas.h"

#include "engine/render/texture.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"

#include <string_view>

#include "engine/base/log.h"
#include "engine/platform/file_system.h"

namespace engine::skel {

namespace {

std::string_view trim(std::string_view s) {
  const char* ws = " \t\r\n";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

std::string folderOf(const std::string& file) {
  size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

}  // namespace

Atlas* Atlas::load(const std::string& atlasFile) {
  FileSystem* files = FileSystem::getInstance();
  Data data = files->readData(atlasFile);
  if (data.isNull()) {
    log("[Atlas] cannot read \"%s\"", atlasFile.c_str());
    return nullptr;
  }
  Atlas* atlas = parse(data.text(), atlasFile);
  if (!atlas) return nullptr;
  // Page images are optional here: a skeleton without its pictures still animates.
  TextureCache* cache = Director::getInstance()->getTextureCache();
  for (const std::string& image : atlas->pageImages_) {
    Texture2D* texture = files->fullPath(image).empty() ? nullptr : cache->addImage(image);
    atlas->pageTextures_.emplace_back(texture);
  }
  return atlas;
}

Texture2D* Atlas::pageTexture(size_t page) const {
  return page < pageTextures_.size() ? pageTextures_[page].get() : nullptr;
}

// The format: a page starts with its image name on the first line after a blank line (or at the
// top), followed by "key: value" lines; then each region is a name line followed by its own
// "key: value" lines.
Atlas* Atlas::parse(const std::string& text, const std::string& atlasFile) {
  auto* atlas = new Atlas();
  atlas->file_ = atlasFile;
  bool expectPage = true;
  size_t lineNo = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line = trim(std::string_view(text).substr(pos, end - pos));
    pos = end + 1;
    ++lineNo;
    if (line.empty()) {
      expectPage = true;
      continue;
    }
    const bool property = line.find(':') != std::string_view::npos;
    if (property) {
      if (expectPage) {
        log("[Atlas] \"%s\" line %zu: a property where a page name belongs", atlasFile.c_str(), lineNo);
        delete atlas;
        return nullptr;
      }
      continue;
    }
    if (expectPage) {
      AtlasPage page;
      page.name = std::string(line);
      page.image = folderOf(atlasFile) + page.name;
      atlas->pageImages_.push_back(page.image);
      atlas->pages_.push_back(std::move(page));
      expectPage = false;
    } else {
      atlas->pages_.back().regions.emplace_back(line);
    }
  }
  if (atlas->pages_.empty()) {
    log("[Atlas] \"%s\" has no pages", atlasFile.c_str());
    delete atlas;
    return nullptr;
  }
  atlas->autorelease();
  return atlas;
}

std::vector<std::string> Atlas::regionNames() const {
  std::vector<std::string> out;
  for (const auto& p : pages_) out.insert(out.end(), p.regions.begin(), p.regions.end());
  return out;
}

bool Atlas::hasRegion(const std::string& name) const {
  for (const auto& p : pages_)
    for (const auto& r : p.regions)
      if (r == name) return true;
  return false;
}

}  // namespace engine::skel
