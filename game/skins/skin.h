#pragma once
// Skins: art the game swaps as a whole. A game skin names the play background (a layout and a
// picture in one folder); a tile skin names one sprite sheet with the tile background frame and
// the tile faces, and says which faces look alike.
//
// The records are plain values. The skin manager keeps the catalogue by value, filled once and
// never changed, so a pointer to a catalogue record stays valid for the life of the process.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class Skin {
 public:
  // This record is the active skin of its kind.
  virtual bool isActive() const = 0;
  // Makes this record the active skin of its kind.
  virtual void apply() const = 0;
  virtual bool isAvailable() const = 0;

 protected:
  ~Skin() = default;
};

class GameSkin final : public Skin {
 public:
  bool isActive() const override;
  void apply() const override;
  bool isAvailable() const override { return true; }

  // The layout of the play background.
  std::string getGameBg() const { return path + "bg_game.xml"; }
  // The background picture enters or leaves the texture cache.
  void loadRes() const;
  void unloadRes() const;

  std::string path;  // a folder prefix ending in "/"
};

class TileSkin final : public Skin {
 public:
  bool isActive() const override;
  void apply() const override;
  bool isAvailable() const override { return tileCount > 0; }

  int getTileCount() const { return tileCount; }
  // The frame name of face n inside the sheet; any n is formatted.
  std::string getTileRes(int n) const;
  // The frame name of the tile background inside the sheet.
  std::string getTileBg() const { return "game/bg.png"; }
  // The sheet's frames enter the frame cache; on unload its frames and then its texture leave.
  void loadRes() const;
  void unloadRes() const;

  std::string sheet() const { return path + ".plist"; }
  std::string texture() const { return path + ".png"; }

  int tileCount = 0;
  std::string path;                     // the sheet's base path without extension
  std::vector<std::vector<int>> groups; // look-alike faces, numbered from 1, ascending
};

// Lenient readers: a value that is not an object leaves the record as it is; each key is read
// only when present; "path" only when it is a text; "tileCount" and "groups" only when they
// convert, else the field keeps its value. They never throw.
void from_json(const nlohmann::json& j, GameSkin& skin);
void from_json(const nlohmann::json& j, TileSkin& skin);

// The built-in catalogue, converted with the readers above: one game skin and thirty-one tile
// skins, in catalogue order (a skin's index is its position).
std::vector<GameSkin> makeGameSkinCatalogue();
std::vector<TileSkin> makeTileSkinCatalogue();
// The catalogue as JSON arrays, the form it is written in.
const nlohmann::json& gameSkinCatalogueJson();
const nlohmann::json& tileSkinCatalogueJson();
