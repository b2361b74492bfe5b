#pragma once
// The play backgrounds, built from a skin folder's layout. DefaultBg always shows
// "skin/0/bg_game.xml". GameBg starts with "skin/1/bg_game.xml" and, while it is on stage,
// follows the active game skin: a game-skin switch rebuilds it from the new skin's layout.
#include <string>

#include "engine/scene/node.h"
#include "game/skins/skin_manager.h"

class DefaultBg : public engine::Node {
 public:
  static constexpr const char* kLayout = "skin/0/bg_game.xml";

  static DefaultBg* create();
  bool init() override;
  std::string typeName() const override { return "DefaultBg"; }
};

class GameBg : public engine::Node, public SkinListener {
 public:
  static constexpr const char* kLayout = "skin/1/bg_game.xml";

  static GameBg* create();
  bool init() override;
  std::string typeName() const override { return "GameBg"; }

  // A listener of the skin manager exactly while on stage.
  void onEnter() override;
  void onExit() override;
  // Every child goes; the active game skin's layout is built in their place.
  void onSkinChanged() override;
};
