#include "game/skins/background_nodes.h"

#include "framework/ui/layout/xml_layout.h"

namespace {

// The layout's root belongs to the background; nothing keeps it here.
void buildLayout(engine::Node* parent, const std::string& file) { zorva::makeNodeWithXml(parent, file, nullptr); }

template <class T>
T* make() {
  auto* node = new T();
  if (!node->init()) {
    delete node;
    return nullptr;
  }
  node->autorelease();
  return node;
}

}  // namespace

DefaultBg* DefaultBg::create() { return make<DefaultBg>(); }

bool DefaultBg::init() {
  if (!Node::init()) return false;
  buildLayout(this, kLayout);
  return true;
}

GameBg* GameBg::create() { return make<GameBg>(); }

bool GameBg::init() {
  if (!Node::init()) return false;
  buildLayout(this, kLayout);
  return true;
}

void GameBg::onEnter() {
  Node::onEnter();
  SkinManager::shared()->addListener(this);
}

void GameBg::onExit() {
  SkinManager::shared()->removeListener(this);
  Node::onExit();
}

void GameBg::onSkinChanged() {
  removeAllChildren();
  buildLayout(this, SkinManager::shared()->getActiveGameSkin()->getGameBg());
}
