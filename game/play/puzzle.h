#pragma once
// One level of a world: its id in the world's package, its board record (loaded on first use,
// from a server variant when the experiments assign one, else from the package), its names for
// display and analytics, and its progress answers. Worlds create and own their puzzles.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/ref.h"
#include "game/play/puzzle_data.h"

class GameScene;
class WorldData;

class Puzzle : public engine::Ref {
 public:
  Puzzle() = default;
  ~Puzzle() override;

  // Position in the world (0-based); 0 without a world.
  virtual int getIndex() const;
  // "%d-%d": world number and puzzle number, both from 1.
  virtual std::string getName() const;
  // "%02d-%03d" of the same numbers: the key of the level in analytics.
  virtual std::string getStatKey() const;
  virtual WorldData* getWorld() const { return world_; }
  // The world's position; 0 without a world.
  virtual int getWorldIndex() const;

  int getId() const { return id_; }
  void setId(int id) { id_ = id; }
  // Set by the world that holds the puzzle, with the puzzle's position in its list.
  void setWorld(WorldData* world, int position) {
    world_ = world;
    worldPosition_ = position;
  }
  // Where the world put the puzzle; -1 before.
  int getWorldPosition() const { return worldPosition_; }

  // The puzzle's number over all worlds; -1 without a world.
  int getGlobalIndex() const;
  // The level number the player sees: global index + 1; 0 without a world.
  int getLevel() const;
  // The world's next puzzle; none after the last and without a world.
  Puzzle* getNext() const;
  bool isLastPuzzleOfWorld() const;

  int getStars() const;
  bool isFinished() const;
  // Locked while not finished, except for the player's current puzzle.
  bool isLocked() const;
  bool isTutorialPuzzle() const;
  bool needShowTutorial() const;
  // Enters the level: the record is loaded when it is not held yet, then the tutorial scene (for
  // a level that is played as one) or the board scene comes in ("trans/game_to_game" from a
  // running board, else "trans/jigsaw_to_game"). A record that
  // cannot be loaded leaves the running scene as it is.
  void startPlay();

  // The tutorial scene lives above the play library: the game installs its maker at launch
  // (installGameHooks). It answers an initialised, autoreleased scene or null. Without one a
  // tutorial level starts as a plain board scene.
  using TutorialSceneMaker = GameScene* (*)(Puzzle* puzzle, bool isRestart);
  static void setTutorialSceneMaker(TutorialSceneMaker maker);
  // The memory flip mode's offer also lives above: a route that answers true when it took the
  // start over (it offered or started a flip game for this puzzle). It is asked only when no
  // board scene runs and the level needs no tutorial. None is installed by default: whoever
  // offers the mode on the play route installs it.
  using FlipRoute = bool (*)(Puzzle* puzzle);
  static void setFlipRoute(FlipRoute route);

  // Loads the record unless it is held already (variant first, then the package); the callback,
  // when set, hears whether a record is held. Synchronous.
  void loadData(const std::function<void(bool)>& callback);
  bool loadVarientData();
  bool loadBuiltinData();
  // Reads a record from the value and holds it when it can be played; otherwise the record held
  // before stays and the answer is false.
  bool loadDataFromJson(const nlohmann::json& value);
  void setData(PuzzleData* data);
  void releaseData() { setData(nullptr); }
  PuzzleData* getData() const { return data_.get(); }

  // The face count and tile count of the last record read, before it was made safe to play:
  // what the developer data check judges. -1 before any record was read.
  int getRecordTypeCnt() const { return recordTypeCnt_; }
  int getRecordTileCount() const { return recordTileCount_; }

 protected:
  // The world the puzzle's numbering and package come from (the hidden level keeps it while
  // answering no world).
  WorldData* world_ = nullptr;

 private:
  int id_ = 0;
  int worldPosition_ = -1;
  engine::RefPtr<PuzzleData> data_;
  int recordTypeCnt_ = -1;
  int recordTileCount_ = -1;
};

// Reads "id" when the value is a map holding a number; anything else is ignored.
void from_json(const nlohmann::json& value, Puzzle& puzzle);
