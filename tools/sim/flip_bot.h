#pragma once
// game-sim --flip yes: the memory flip mode on the play route. The bot takes the flip offer when
// the play start makes it (the remote switch "flip_open_switch" on) and plays the flip game like a
// player with a fair memory: it keeps half of what the ten-second preview showed and everything
// it turned itself, matches a pair it knows, and otherwise turns a card it has not seen. The
// journal gets "flip_start" (size, time limit, faces row by row from the bottom), "flip_turn"
// (cell, face) and "flip_end" (won, score, stars, time left).
#include <cstdint>
#include <functional>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/math/geometry.h"
#include "game/modes/flip_play.h"
#include "game/play/random_source.h"

class FlipGameScene;

class FlipBot : public FlipListener {
 public:
  using Write = std::function<void(const char* ev, nlohmann::json body)>;
  using Tap = std::function<void(const engine::Vec2& world)>;

  struct Result {
    int level = 0;
    bool won = false;
    int score = 0;
    int stars = 0;
    float timeLeft = 0;
  };

  FlipBot(uint32_t seed, Write write, Tap tap);
  ~FlipBot() override;

  // The desktop's remote switch is on from now on, so the play start (its flip route installed
  // by the launch) makes the offer.
  static void enable();

  // The flip offer is on screen.
  static bool offerOpen();

  // One frame: takes an offer on screen or plays the running flip game. Answers whether a flip
  // offer or game is on screen (the board loop then waits).
  bool frame(double now);
  // The flip game that ended since the last call; false when none did.
  bool takeResult(Result& out);

 private:
  void onGameWon(int stars) override;
  void onTimedOut() override;
  void attach(FlipGameScene* scene, double now);
  void turn(int cell);
  int knownPartner(int cell) const;

  Write write_;
  Tap tap_;
  RandomSource rng_;
  FlipGameScene* scene_ = nullptr;
  std::map<int, int> memory_;  // cell -> face, for cells the bot remembers
  double offerSeenAt_ = -1;
  double nextAt_ = 0;
  int second_ = -1;
  int level_ = 0;
  int lastScore_ = 0;
  bool won_ = false;
  bool hasResult_ = false;
  Result result_;
};
