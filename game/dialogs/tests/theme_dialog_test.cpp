// The theme gallery through the harness: its rows of cards over the whole catalogue, the frame
// on the active skin following skin changes, and a change on a running board closing it.
#include "game/dialogs/theme_dialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/settings.h"
#include "engine/render/color_layer.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/text/label.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/layout/placement.h"
#include "game/dialogs/tests/dialog_support.h"
#include "game/play/game_scene.h"
#include "game/play/puzzle.h"
#include "game/play/tests/board_fixtures.h"

namespace {

class ThemeDialogTest : public dialogs_test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    skins()->setActive(&skins()->getTileSkins()[4]);
  }
  static SkinManager* skins() { return SkinManager::shared(); }

  // The two cards of a row, made on screen first when needed.
  static std::vector<ThemeItem*> cards(ThemeDialog* d, int row) {
    std::vector<ThemeItem*> out;
    auto* cell = dynamic_cast<zorva::TableViewRow*>(d->getTable()->getCell(0, row));
    if (!cell) return out;
    for (engine::ui::Widget* w : cell->getWidgets()) out.push_back(dynamic_cast<ThemeItem*>(w));
    return out;
  }
  static bool framed(ThemeItem* card) { return card->getFocusFrame() && card->getFocusFrame()->isVisible(); }
  // Every shown card's index and whether it is framed, in row order.
  static std::vector<std::pair<int, bool>> shownCards(ThemeDialog* d) {
    std::vector<std::pair<int, bool>> out;
    for (int row = 0; row < d->numOfCellsInSection(0); ++row)
      for (ThemeItem* card : cards(d, row))
        if (card && card->isVisible()) out.emplace_back(card->getIndex(), framed(card));
    return out;
  }
};

TEST_F(ThemeDialogTest, EverySkinHasOneCardTwoToARowAndOnlyTheActiveOneIsFramed) {
  Settings::set(Settings::kRedDotTheme, true);
  auto* d = zorva::show<ThemeDialog>();
  ASSERT_NE(d, nullptr);
  h.advance(0.5f);
  EXPECT_FALSE(Settings::getBool(Settings::kRedDotTheme, true));
  auto* title = zorva::findChildById<engine::Label>(d->getFrame(), "title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->getString(), zorva::L_STR("THEME"));
  ASSERT_EQ(d->numOfCellsInSection(0), 16);
  // The last row holds skin 30 and an empty place; scrolling there reuses the first rows' cards.
  d->getTable()->jumpToItem(0, 15);
  h.step();
  const std::vector<ThemeItem*> last = cards(d, 15);
  ASSERT_EQ(last.size(), 2u);
  EXPECT_EQ(last[0]->getIndex(), 30);
  EXPECT_TRUE(last[0]->isVisible());
  EXPECT_FALSE(last[1]->isVisible());
  // Whatever rows the table recycled on the way, each skin shows once and only skin 4 is framed.
  const std::vector<std::pair<int, bool>> shown = shownCards(d);
  ASSERT_EQ(shown.size(), 31u);
  for (int i = 0; i < 31; ++i) EXPECT_EQ(shown[static_cast<size_t>(i)], std::make_pair(i, i == 4)) << i;
  // Every skin of the catalogue can be used: no card is covered.
  for (int row = 0; row < 16; ++row)
    for (ThemeItem* card : cards(d, row)) {
      EXPECT_TRUE(card->isEnabled());
      EXPECT_EQ(card->getCaption(), nullptr);
    }
}

TEST_F(ThemeDialogTest, ASkinChangeElsewhereMovesTheFrameAndKeepsTheGalleryOpen) {
  auto* d = zorva::show<ThemeDialog>();
  ASSERT_NE(d, nullptr);
  std::vector<int> results;
  d->setCallback([&](int r) { results.push_back(r); });
  h.advance(0.5f);
  const std::vector<ThemeItem*> row = cards(d, 0);  // skins 0 and 1, on screen
  ASSERT_EQ(row.size(), 2u);
  skins()->setActive(&skins()->getTileSkins()[1]);
  EXPECT_TRUE(framed(row[1]));
  EXPECT_FALSE(framed(row[0]));
  skins()->setActive(&skins()->getTileSkins()[0]);
  EXPECT_TRUE(framed(row[0]));
  EXPECT_FALSE(framed(row[1]));
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(d->isDismissing());
}

TEST_F(ThemeDialogTest, ASkinChangeOnARunningBoardClosesTheGalleryWithResultOne) {
  engine::RefPtr<PuzzleData> data = fixtures::record({"xx", "xx"}, 2);
  data->time = 60;
  engine::RefPtr<Puzzle> puzzle(new Puzzle());
  puzzle->release();
  puzzle->setData(data.get());
  auto* board = zorva::create<GameScene>(puzzle.get(), false, static_cast<GameState*>(nullptr));
  ASSERT_NE(board, nullptr);
  h.runScene(board);
  h.step(2);
  ASSERT_EQ(GameScene::getCurrent(), board);
  auto* d = zorva::show<ThemeDialog>();
  ASSERT_NE(d, nullptr);
  std::vector<int> results;
  d->setCallback([&](int r) { results.push_back(r); });
  h.advance(0.5f);
  const int other = skins()->getIndex(skins()->getActiveTileSkin()) == 7 ? 8 : 7;
  skins()->setActive(&skins()->getTileSkins()[static_cast<size_t>(other)]);
  skins()->setActive(&skins()->getTileSkins()[4]);
  EXPECT_EQ(results, std::vector<int>{ThemeDialog::kSkinChanged});
  EXPECT_TRUE(d->isDismissing());
}

}  // namespace
