#pragma once
// One world's page of the chapter map: the framed picture, whole once the world is finished, a
// lock card while it is locked, a coming-soon or hidden-stage card after the last world, and
// otherwise the jigsaw that gains a piece for every six finished levels. The page builds its
// face the first time the pager shows it. It flies a new piece into its cell, lights the drawn
// pieces with a sweep and plays the world-complete animation.
#include <functional>
#include <utility>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/ui/widget.h"
#include "framework/ui/widgets/page_views.h"
#include "game/progression/jigsaw_grid.h"

class WorldData;

// One piece's outline as a sprite: a base shape rotated and mirrored for its place.
class JigsawCell : public engine::Sprite {
 public:
  using engine::Sprite::init;
  std::string typeName() const override { return "JigsawCell"; }
  // False, with a log line, for an index outside the grid or a shape picture that is missing.
  bool init(int index, int cols, int rows);
  bool init() override;
  const PieceLook& look() const { return look_; }
  int getIndex() const { return index_; }
  // New sprites of the finished-look and the thick layers, turned like the cell; null when the
  // picture is missing.
  engine::Sprite* getShadow() const;
  engine::Sprite* getThick() const;

 private:
  engine::Sprite* layer(const std::string& suffix) const;
  PieceLook look_;
  int index_ = -1;
};

// The frame over the picture.
class JigsawMask : public engine::Node {
 public:
  std::string typeName() const override { return "JigsawMask"; }
  bool init() override;
};

class JigsawView : public engine::ui::Widget, public zorva::GoodPageItem {
 public:
  using engine::ui::Widget::init;
  enum class Face { kNone, kFull, kLocked, kComingSoon, kHiddenStage, kJigsaw };

  ~JigsawView() override;
  std::string typeName() const override { return "JigsawView"; }
  // The world shown (retained); null for the final page.
  bool init(WorldData* world);
  void initPageContent() override;
  void onExit() override;

  void drawFullImage();
  void drawLockImage();
  void drawComingSoon();
  void drawImageJigsaw();
  void makeCell(int i);
  void showCell(int i);
  engine::Vec2 getCellPosition(int i) const;
  // The face drawn anew: the jigsaw (or the final card) of a world just opened.
  void unlockImage();
  void showCurJigsawAnim();
  // Flies the pending piece from the world position into its cell.
  void updateCell(const engine::Vec2& from);
  void showLightSweep();
  void runFinishedAni();
  float getDelayTime() const;
  // The bottom edge of the page's "frame" node and its height; both 0 without it.
  std::pair<float, float> getFrameBottom() const;
  void setCallBack(std::function<void(int)> fn) { callback_ = std::move(fn); }

  WorldData* getWorld() const { return world_; }
  Face face() const { return face_; }
  int side() const { return side_; }
  int shownCount() const { return shownCount_; }
  int pendingCount() const { return pendingCount_; }
  // Pieces made on this page so far (drawn at build time, then flown in).
  int cellCount() const { return static_cast<int>(cells_.size()); }

 private:
  engine::Sprite* fitted(const std::string& file);
  engine::Size pictureSize() const;

  int side_ = 1;
  engine::Node* overlay_ = nullptr;
  int shownCount_ = 0;
  int pendingCount_ = 0;
  std::function<void(int)> callback_;
  std::vector<std::pair<engine::Sprite*, engine::Sprite*>> cells_;
  engine::Node* container_ = nullptr;
  JigsawMask* mask_ = nullptr;
  engine::Node* content_ = nullptr;
  WorldData* world_ = nullptr;
  Face face_ = Face::kNone;
};
