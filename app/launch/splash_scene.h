#pragma once
// The home scene: every launch runs it first and the other scenes come back to it. The first one
// of a process loads the shared sheets in the background, fills the node pools, syncs the
// player's data and asks for consent before it starts; later ones show the home content at once.
// The content is the stage card, the play button (whose route leads into the current level) and
// the settings button; as it is built, a running mini event's welcome or finish may follow. The
// first home scene of a process also asks for the server's event list. GL thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/base_scene.h"
#include "engine/events/key_code.h"
#include "game/social/account_store.h"

namespace engine {
class Texture2D;
}
class Puzzle;

class SplashScene : public BaseScene, public AccountListener {
 public:
  using BaseScene::init;
  SplashScene();
  ~SplashScene() override;

  // Once the three shared sheets are in, for the rest of the process.
  static bool isResourceLoaded();
  // Forgets that the sheets are in, as a fresh process does (for tests).
  static void resetResourceLoaded();

  // The base's init, then the background layout "splash_bg" and either the loading (first time
  // in the process) or the content at once; false when the base fails.
  bool init(zorva::SceneState* state) override;
  zorva::SceneState* getState() override;
  std::vector<std::string> getResources() override;

  void onEnter() override;
  void onExit() override;

  virtual void onKeyPressed(engine::KeyCode key, engine::Event* event);
  // The back key opens the exit confirmation once the sheets are in.
  virtual void onKeyReleased(engine::KeyCode key, engine::Event* event);
  // A signed-in player's stage card names the world instead of the level.
  void onAccountChanged() override;

  // Builds the home content; animated runs the opening, otherwise the content stands in its
  // final place at once.
  void showContentAnimated(bool animated);
  // The play button's route: the chapter map, the hidden level or the current level.
  void play();

  // The first level of the first world played as the lesson.
  static void enterPathTutorial();
  // The node pools the game's effects draw from, filled once when the sheets are in.
  static void preloadResources();

  engine::Node* getContentNode() const { return content_; }

 private:
  void loadRes();
  void showLoading();
  void onTextureLoaded(engine::Texture2D* texture);
  void askConsent();
  void showPrivacyDialog(const std::function<void()>& done);
  void scheduleStartDelayed(float seconds);
  void start();
  void dismissLoading();
  void showUpdateDialog(const std::function<void()>& done);
  void afterUpdateOffer();
  void initMenus();
  void showPopups();
  void playLevel(Puzzle* level);

  engine::Node* content_ = nullptr;
  int loadedTextures_ = 0;
  bool consentWaits_ = false;  // the sheets came in before the scene was on stage
  // Cleared when the scene leaves the stage: answers that come later (the update dialog's
  // result, a level's data) must not reach it.
  std::shared_ptr<bool> onStage_;
  std::shared_ptr<bool> alive_;  // cleared by the destructor, for the sheet loads' answers
};
