#pragma once
// The theme gallery: a popup listing every tile skin as a card, two to a row, the active skin
// framed and a skin that cannot be used covered by a "COMING SOON" mask. Nothing in the game
// opens it yet and a card's click does nothing; it follows tile-skin changes: the cards move
// their frame to the new skin, and a change made while a board runs closes the gallery with
// result 1. GL thread only.
#include <string>

#include "framework/ui/button/flat_button.h"
#include "framework/ui/widgets/table_view.h"
#include "game/dialogs/popup_base.h"
#include "game/skins/skin_manager.h"

namespace engine {
class ColorLayer;
class Label;
class NineSliceSprite;
class Sprite;
}  // namespace engine

class ThemeItem : public zorva::FlatButton, public SkinListener {
 public:
  using zorva::FlatButton::init;
  std::string typeName() const override { return "ThemeItem"; }
  // A card of 266 x 310; bound to the skin at index when index >= 0.
  bool init(int index);
  // Shows the card for that catalogue index: framed when it is the active skin, covered and
  // disabled when the skin cannot be used.
  void bindTheme(int index);
  int getIndex() const { return index_; }

  // Disabled cards show the mask with the "COMING SOON" caption.
  void setEnabled(bool enabled) override;
  void showMask(bool show);
  // The focus frame, with a short pulse when it appears.
  void setSelected(bool selected) override;
  bool isActiveTheme() const;
  // The mask with a lock on it.
  void showLock(const TileSkin* skin);

  void onTileChanged() override;
  void onEnter() override;
  void onExit() override;

  engine::NineSliceSprite* getFocusFrame() const { return focus_; }
  engine::ColorLayer* getMask() const { return mask_; }
  engine::Label* getCaption() const { return caption_; }

 private:
  int index_ = -1;
  engine::NineSliceSprite* focus_ = nullptr;  // each made on first need
  engine::ColorLayer* mask_ = nullptr;
  engine::Sprite* lock_ = nullptr;
  engine::Label* caption_ = nullptr;
};

class ThemeDialog : public PopupBase, public zorva::TableViewDataSource, public SkinListener {
 public:
  static constexpr int kCardsPerRow = 2;
  static constexpr float kRowHeight = 325;
  // The result when a tile-skin change on a running board closes the gallery.
  static constexpr int kSkinChanged = 1;

  using PopupBase::init;
  std::string typeName() const override { return "ThemeDialog"; }
  bool init() override;
  void makeContent() override;

  int numOfSections() override { return 1; }
  int numOfCellsInSection(int section) override;
  float heightOfCell(int section, int row) override { return kRowHeight; }
  zorva::TableViewCell* cellAtIndex(int section, int row) override;
  void ensureThemeItem(ThemeItem* item, int index);

  void onTileChanged() override;
  void onEnter() override;
  void onExit() override;
  // The result callback with result, then the dismissal.
  void close(int result);

  zorva::TableView* getTable() const { return table_; }

 private:
  int themeCount_ = 0;
  zorva::TableView* table_ = nullptr;
};
