#pragma once
// The rules popup of the main mode: eight pages, each an endless demo on a small board of real
// tile sprites with a short text. Opened from the pause menu (init(): every page, from page 1,
// with previous and next buttons and the page counter), or by a tutorial lesson for one page
// (init(TeachType): 1 the rocket page, 2 the bomb page, without navigation or counter).
//
// A page's demo runs on actions of the demo board, the dialog's keyed steps and its per-frame
// update; every page change stops all of them before the new page starts, so no step of the old
// page ever acts on the new one.
#include <string>
#include <vector>

#include "engine/math/geometry.h"
#include "game/dialogs/popup_base.h"

namespace engine {
class FiniteTimeAction;
class Label;
class ProgressTimer;
class Sprite;
}  // namespace engine
class TileSprite;

class HowToPlayDialog : public PopupBase {
 public:
  static constexpr int kPages = 8;
  static constexpr int kRocketPage = 3;
  static constexpr int kBombPage = 4;
  static constexpr int kFirstToolPage = 5;
  enum TeachType { kTeachAll = 0, kTeachRocket = 1, kTeachBomb = 2, kTeachMenu = 3 };

  std::string typeName() const override { return "HowToPlayDialog"; }
  ~HowToPlayDialog() override;

  bool init() override;
  bool init(int teachType);
  void makeContent() override;
  void onExit() override;
  void update(float dt) override;

  // Stops the page's demo; starts a page (limited to 1 to 8) from its beginning.
  void resetStep();
  void showStep(int page);
  void nextPage();
  void prevPage();

  // ---- Reading back (tests)
  int getPage() const { return page_; }
  int getTeachType() const { return teachType_; }
  engine::Node* getTileArea() const { return tileArea_; }
  // The demo board's tile of a cell (null when empty or out of range).
  TileSprite* demoTile(int cell) const;
  int demoCells() const { return static_cast<int>(demoTiles_.size()); }
  engine::Vec2 getTilePosition(int cell) const;

 private:
  // The demo board: one tile per cell of a non-zero type, cell i = column + cols x row.
  void layBoard(const int* types, int cols, int rows, const engine::Size& pitch);
  void initTile();
  void initTileWithBomb();
  void showPathAnimation();
  void showHammerTutorial();
  void showHammerAnimation();
  void showToolUseAnimation();
  void addNextBtnLight();
  void showFingerAnimation(const engine::Vec2& from, const engine::Vec2& to);
  void showCilckToolAnimation(const engine::Vec2& pos);
  void dismissFinger();
  engine::FiniteTimeAction* fingerLeaves();
  void drawCorrectPath();
  void drawWrongPath();
  void drawLine(const engine::Vec2& a, const engine::Vec2& b, bool right);
  void drawTurn(const engine::Vec2& p, bool right, int number);
  void dismissTile(int cell);
  void resumeCell();
  void createBomb(int cell);
  void showExplode();
  void clearTile(int cell);
  void useTool();
  void changeTileSkin();
  void refreshTile();
  void showHint();
  void showWandLight(TileSprite* tile, bool first);
  void showWandDismissAnims(TileSprite* tile, bool first);
  // A skeleton that plays its animation of the same name once under the parent, then leaves.
  void playSpineOnce(engine::Node* parent, const std::string& name, const engine::Vec2& at, float scale, int z);
  std::string toolName() const;
  std::string toolIcon() const;
  std::string toolButton() const;
  float getToolAnimationTime() const;
  void fadePathNode(float wait);
  engine::Node* child(const std::string& id) const;

  int page_ = 1;
  int teachType_ = kTeachMenu;
  engine::Size demoPitch_;
  int demoCols_ = 0;
  int demoRows_ = 0;
  std::vector<TileSprite*> demoTiles_;
  std::vector<int> resetCells_;
  engine::Label* descLabel_ = nullptr;
  engine::Node* tileArea_ = nullptr;
  engine::Node* pathNode_ = nullptr;
  engine::Node* bombNode_ = nullptr;
  engine::ProgressTimer* bombTimer_ = nullptr;
  engine::Sprite* overImage_ = nullptr;
  engine::Node* effectLayer_ = nullptr;
  engine::Sprite* finger_ = nullptr;
  float bombElapsed_ = 0;
  bool sheetHeld_ = false;
};
