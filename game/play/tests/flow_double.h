/*
 * Answers a board scene's dialog requests without opening a dialog: the calls note their argument
 * or count themselves and report success, so a test reads the fields after running the scene.
 */
#pragma once
// Records what a board scene asks of the dialogs above it (play_flow.h), installed for its life.
#include <string>
#include <vector>

#include "engine/scene/node.h"
#include "game/play/game_scene.h"
#include "game/play/play_flow.h"

namespace level_test {

class FlowDouble : public PlayFlow {
 public:
  FlowDouble() { playflow::install(this); }
  ~FlowDouble() override { playflow::install(nullptr); }
  bool showLevelComplete(GameScene*, int stars) override {
    completed.push_back(stars);
    return true;
  }
  bool showCountDown(GameScene*, int mode) override {
    countdowns.push_back(mode);
    return true;
  }
  // The scene owns the added node; menu is a plain pointer, good only until that node is removed.
  engine::Node* showPauseMenu(GameScene* scene) override {
    ++pauses;
    menu = engine::Node::create();
    scene->addChild(menu, 500);
    return menu;
  }
  bool openChapterMap(const std::string& transition) override {
    maps.push_back(transition);
    return true;
  }
  engine::Node* menu = nullptr;
  std::vector<int> completed, countdowns;
  std::vector<std::string> maps;
  int pauses = 0;
};

}  // namespace level_test
