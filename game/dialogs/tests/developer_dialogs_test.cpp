// The level makers' dialogs: the size chooser's steps and its answer, and the data check's lines
// over damaged level files and over the shipped worlds.
#include "game/dialogs/developer_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_support.h"
#include "engine/text/label.h"
#include "framework/ui/button/flat_button.h"
#include "game/play/level_check.h"
#include "tools/levelgen/levelgen.h"

namespace {

class DeveloperDialogsTest : public dialogs_test::DialogTest {};

TEST_F(DeveloperDialogsTest, TheSizeChooserStepsEachSideWithoutBoundsAndAnswersOnNew) {
  NewSizeDialog* d = zorva::show<NewSizeDialog>();
  ASSERT_NE(d, nullptr);
  h.advance(0.5f);
  EXPECT_EQ(d->getWidthLabel()->getString(), "7");
  EXPECT_EQ(d->getHeightLabel()->getString(), "9");
  // The height goes below zero: nothing holds it.
  for (int i = 0; i < 10; ++i) {
    // Ten steps take the height from its opening 9 to -1.
    tapButton("H:sub", d);
    h.advance(0.6f);  // past the button's guard against a double tap
  }
  tapButton("W:add", d);
  EXPECT_EQ(d->getHeightLabel()->getString(), "-1");
  EXPECT_EQ(d->getWidthLabel()->getString(), "8");
  std::vector<std::pair<int, int>> answers;
  d->setSizeCallback([&](int w, int hgt) { answers.emplace_back(w, hgt); });
  tapButton("btn_new", d);
  // The second tap follows while the dialog is closing and must not answer again: the list below
  // holds exactly one pair, with the values reached by the steps.
  tapButton("btn_new", d);
  h.advance(1);
  EXPECT_EQ(answers, (std::vector<std::pair<int, int>>{{8, -1}}));
  EXPECT_EQ(open<NewSizeDialog>(), nullptr);

  // Without a callback the button only closes.
  NewSizeDialog* bare = zorva::show<NewSizeDialog>();
  ASSERT_NE(bare, nullptr);
  h.advance(0.5f);
  tapButton("btn_new", bare);
  h.advance(1);
  EXPECT_EQ(open<NewSizeDialog>(), nullptr);
}

TEST_F(DeveloperDialogsTest, TheDataCheckListsEveryFaultOfTheLevelFilesInRows) {
  const std::string root = h.writablePath("fixtures");
  for (const levelgen::OutFile& f : levelgen::faultFixtures()) {
    std::string error;
    ASSERT_TRUE(levelgen::writeFile(root, f, error)) << error;
  }
  // The damaged files come first so that they are found before shipped files of the same name,
  // while the assets folder still supplies the rest.
  h.files().setSearchPaths({root + "/faults/", engine::test::assetsDir()});
  // The expected lines come from running the check itself, after the search paths change, so the
  // test pins how a report is displayed and not the wording of its faults.
  const PuzzleCheckReport expected = checkWorlds();
  // An empty report would leave the row loop below with nothing to compare.
  ASSERT_FALSE(expected.ok());

  auto* d = zorva::show<PuzzleCheckResultDialog>();
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->getResultLabel(), nullptr);
  EXPECT_EQ(d->getResultLabel()->getString(), "Puzzle Data Error");
  const auto& rows = d->getErrorLabels();
  ASSERT_EQ(rows.size(), expected.errors.size());
  for (size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(rows[k]->getString(), expected.errors[k]);
    // Rows start 200 below the top and go down by 50: row 0 sits at kHeight - 200, row 2 at
    // kHeight - 300.
    EXPECT_FLOAT_EQ(rows[k]->getPositionY(), PuzzleCheckResultDialog::kHeight - (k * 50.f + 200)) << k;
  }
  EXPECT_FLOAT_EQ(d->getResultLabel()->getPositionY(), PuzzleCheckResultDialog::kHeight - 100);
}

// Here the search paths stay as the fixture set them, on the repository's assets alone, so a fault
// in a shipped level file fails this test.
TEST_F(DeveloperDialogsTest, TheShippedWorldsPassTheDataCheck) {
  auto* d = zorva::show<PuzzleCheckResultDialog>();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->getResultLabel()->getString(), "Check Over, Data Currect");
  EXPECT_TRUE(d->getErrorLabels().empty());
  ASSERT_NE(d->getTitle(), nullptr);
}

}  // namespace
