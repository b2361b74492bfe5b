#include "game/skins/background_nodes.h"

#include <utility>

namespace {

BackgroundLayoutMaker& layoutMaker() {
  static BackgroundLayoutMaker maker;
  return maker;
}

void buildLayout(engine::Node* parent, const std::string& file) {
  // The root the maker answers belongs to the parent; nothing keeps it here.
  if (layoutMaker()) layoutMaker()(parent, file);
}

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

void setBackgroundLayoutMaker(BackgroundLayoutMaker maker) { layoutMaker() = std::move(maker); }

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
