// The path lesson's rules on its board: which boards it fits, and its steps played by taps.
#include "game/modes/path_lesson.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/play/tests/board_fixtures.h"

namespace {

// Puzzle 0's shipped board: 4 x 6, its bottom row empty (text rows are top first).
const std::vector<std::string> kLessonBoard = {"xxxx", "xxxx", "xxxx", "xxxx", "xxxx", "...."};

TEST(PathLesson, FitsOnlyTheBoardItsStepsAreWrittenFor) {
  struct Case {
    const char* what;
    std::vector<std::string> board;
    bool fits;
  };
  const Case cases[] = {
      {"the shipped board", kLessonBoard, true},
      {"a tile in the bottom row", {"xxxx", "xxxx", "xxxx", "xxxx", "xxxx", "x..."}, false},
      {"a hole among the tiles", {"xxxx", "xxxx", "xx.x", "xxxx", "xxxx", "...."}, false},
      {"a barrier among the tiles", {"xxxx", "xxxx", "xx#x", "xxxx", "xxxx", "...."}, false},
      {"a full board", {"xxxx", "xxxx", "xxxx", "xxxx", "xxxx", "xxxx"}, false},
      // The same cell numbers on a board of other sides: the steps' pairs lie elsewhere.
      {"6 x 4", {"xxxxxx", "xxxxxx", "xxxxxx", "xxxx.."}, false},
      {"5 x 5", {"xxxxx", "xxxxx", "xxxxx", "xxxxx", "xxxxx"}, false},
      {"an empty record", {}, false},
  };
  for (const Case& c : cases) {
    engine::RefPtr<PuzzleData> d = c.board.empty() ? engine::RefPtr<PuzzleData>(new PuzzleData()) : fixtures::record(c.board, 4);
    if (c.board.empty()) d->release();
    const std::vector<int> faces = PathLesson::facesFor(*d);
    EXPECT_EQ(!faces.empty(), c.fits) << c.what;
  }
}

TEST(PathLesson, ItsStepsMatchExplainAndLeaveThreePairsForFreePlay) {
  engine::RefPtr<PuzzleData> d = fixtures::record(kLessonBoard, 4);
  Board board;
  board.build(*d, PathLesson::facesFor(*d));
  ASSERT_EQ(board.tilesOnBoard(), 20);
  PathLesson lesson(board);
  int refused = 0;
  for (int s = 0; s < PathLesson::kSteps; ++s) {
    ASSERT_EQ(lesson.step(), s);
    const auto [a, b] = lesson.stepTiles();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // A tile outside the step is not taken, the step's first tile is, and again keeps it.
    const int other = board.tileAt({0, 1}) == a || board.tileAt({0, 1}) == b ? board.tileAt({1, 1}) : board.tileAt({0, 1});
    EXPECT_EQ(lesson.tap(other), PathLesson::Tap::Ignored);
    EXPECT_EQ(lesson.tap(a), PathLesson::Tap::Selected);
    EXPECT_EQ(lesson.tap(a), PathLesson::Tap::Reselected);
    const PathLesson::Tap t = lesson.tap(b);
    const bool wrong = s == PathLesson::kFirstWrongStep || s == PathLesson::kSecondWrongStep;
    EXPECT_EQ(t, wrong ? PathLesson::Tap::Refused : PathLesson::Tap::Matched) << "step " << s;
    EXPECT_EQ(lesson.selected(), -1);
    if (t == PathLesson::Tap::Refused) {
      ++refused;
      // While the explanation runs even the step's tiles are not taken.
      lesson.setBlocked(true);
      EXPECT_EQ(lesson.tap(a), PathLesson::Tap::Ignored);
      lesson.setBlocked(false);
    } else {
      for (int id : {a, b}) {
        board.markDismissed(id);
        board.removeFromGrid(id);
      }
    }
    lesson.next();
  }
  EXPECT_EQ(refused, 2);
  EXPECT_FALSE(lesson.guided());
  EXPECT_EQ(lesson.stepTiles().first, -1);
  EXPECT_EQ(lesson.tap(board.tilesInGridOrder().front()), PathLesson::Tap::Ignored);
  EXPECT_EQ(board.tilesOnBoard(), 6);
}

}  // namespace
