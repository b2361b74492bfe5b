#pragma once
// What a won level's result dialog shows, pays and decides, as plain numbers: the level's stars,
// the lucky-spin bar (one spin for every 20 stars) and the world-picture bar (one piece for every
// 6 finished levels), read from the player's totals after the finish was saved. The dialog shows
// it; nothing here knows a node.
//
// The rewards are paid by payDoneRewards when the result is read, before any animation shows
// them, so a process killed at any later moment has lost nothing and a restart pays nothing again.
#include <vector>

class Puzzle;

struct DoneResult {
  int stars = 0;           // 0 to 3
  int spinProgress = 0;    // stars towards the next spin before this level's stars, 0 to 19
  int jigsawProgress = 0;  // this finish in the current group of six, 1 to 6; 0 for the hidden level
  bool firstFinish = false;

  static constexpr int kStarsPerSpin = 20;
  static constexpr int kLevelsPerPiece = 6;

  // 3 for a level without stars, 3 more for each star.
  int coins() const { return 3 * stars + 3; }
  // A world-picture piece completes with this finish. Only a first finish earns one: a replayed
  // level that lands on the sixth place shows the full bar but pays and places no piece.
  bool pieceEarned() const { return jigsawProgress == kLevelsPerPiece && firstFinish; }
  bool spinWon() const { return spinProgress + stars >= kStarsPerSpin; }
};

// From the totals that already include this finish. A hidden level has no world picture.
DoneResult readDoneResult(int stars, int totalStars, int totalFinished, bool firstFinish, bool hidden);

// The star slots (1 left, 2 middle, 3 right) lit for a number of stars.
std::vector<int> starsNeedShow(int stars);

// The coin sprites that fly for a payment of n coins: one each, at least 1 and at most 15.
int flyingCoinCount(int coins);

// Pays the result into the item store: the coins ("free") and, when earned, the pending piece.
// Answers whether every payment was taken.
bool payDoneRewards(const DoneResult& result);
