#pragma once
// The owner of the skin catalogue and of the two active skins. At its creation it builds the
// catalogue and restores the skins stored in the settings ("gameSkin", "tileSkin"); a switch
// takes the old skin's art out of the engine's caches, puts the new skin's art in, stores the
// choice and tells every listener. It also turns a number into a tile skin through a fixed
// weighted table, which is how a level without a skin of its own gets its faces.
//
// GL thread only. Listeners may register and unregister while they are being told: each switch
// tells the listeners registered when it began, skipping any that left in the meantime.
#include <utility>
#include <vector>

#include "game/skins/skin.h"

class SkinListener {
 public:
  virtual ~SkinListener() = default;
  // The active game skin changed.
  virtual void onSkinChanged() {}
  // The active tile skin changed; its sheet is already in the frame cache.
  virtual void onTileChanged() {}
};

// {tile skin index, weight}; the weights add up to 100. Skins 16 and 19 have no pair: only a
// level's own skin or the change tool shows them.
extern const std::vector<std::pair<int, int>> kTileSkinWeights;

class SkinManager {
 public:
  // The process-wide manager, made on first use and never freed.
  static SkinManager* shared();

  const GameSkin* getActiveGameSkin() const { return activeGameSkin_; }
  const TileSkin* getActiveTileSkin() const { return activeTileSkin_; }
  const std::vector<GameSkin>& getGameSkins() const { return gameSkins_; }
  const std::vector<TileSkin>& getTileSkins() const { return tileSkins_; }

  // Each switches to a record of the catalogue; the active record or a foreign one changes
  // nothing.
  void setActive(const GameSkin* skin);
  void setActive(const TileSkin* skin);
  // The record's catalogue position, -1 for a record that is not one of them.
  int getIndex(const TileSkin* skin) const;
  // The weighted choice: n modulo the total weight walks the table.
  const TileSkin* randomTileSkin(int n) const;

  // Appends (a listener added twice is told twice); removes the first occurrence.
  void addListener(SkinListener* listener);
  void removeListener(SkinListener* listener);

  // The level whose tile skin the change tool replaced; -1 when none. Kept for the board scene.
  int skinPuzzleId = -1;

 private:
  SkinManager();
  void loadSkins();
  template <class Fn>
  void tellListeners(Fn fn);

  std::vector<GameSkin> gameSkins_;
  std::vector<TileSkin> tileSkins_;
  const GameSkin* activeGameSkin_ = nullptr;
  const TileSkin* activeTileSkin_ = nullptr;
  std::vector<SkinListener*> listeners_;
};
