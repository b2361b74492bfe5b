#pragma once
// The big-picture boxes of a finished world, kept in the item store's file from the moment the
// world's last piece is taken until the player closes the boxes: the piece with the boxes' being
// due is one write, the drawn contents another, each opened box with its items a third, and
// closing forgets them. A kill at any moment thus leaves every box not yet opened to be opened
// after the restart, with the same contents, and pays none twice. GL thread only.
#include <vector>

#include "game/progression/virtual_item.h"

class CoinManager;
namespace zorva {
class UserProperty;
}

struct BigPictureDraw {
  std::vector<RewardItem> best;                // the three-kind box, for the "BEST REWARDS" panel
  std::vector<std::vector<RewardItem>> boxes;  // the contents in opening order
  int opened = 0;                              // boxes opened (and paid) so far
};

class BigPictureBoxes {
 public:
  static constexpr int kBoxCount = 3;

  // Over the process-wide item store.
  static BigPictureBoxes* shared();
  // Over the given stores (a restart in tests); coins must write to the same store.
  BigPictureBoxes(zorva::UserProperty* store, CoinManager* coins);

  // A finished world's boxes wait to be opened or closed.
  bool isDue();
  // Takes the pending piece that completes a world, pays its coins and makes the boxes due, in
  // one write; false, with nothing changed, when no piece is pending or the store refused it.
  bool takeLastPiece(int coins, EventWay way);
  // The stored draw; false when none was drawn yet or the stored one cannot be read.
  bool load(BigPictureDraw& draw);
  // Stores a fresh draw, nothing opened; the boxes are due from then on.
  bool save(const BigPictureDraw& draw);
  // Pays the next box (entry `opened`: the first "free", the others "iaa") and counts it opened,
  // in one write; false, with nothing changed, when no box is left or the store refused it.
  bool openNext();
  // The player closed the boxes: whatever was not opened is given up.
  bool close();

 private:
  bool write(const BigPictureDraw& draw);

  zorva::UserProperty* store_;
  CoinManager* coins_;
};
