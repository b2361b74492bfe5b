#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "framework/ui/widgets/external_calls.h"
#include "framework/ui/widgets/table_view.h"
#include "widget_test_support.h"

using engine::Vec2;
using zorva::TableView;
using zorva::TableViewCell;

namespace {

struct TestCell : TableViewCell {
  int section = -1;
  int row = -1;
};

// Sections of cells of one height; cells are reused when the table has any to give back.
struct Source : zorva::TableViewDataSource {
  std::vector<int> sections;
  float height = 325;
  TableView* table = nullptr;
  int created = 0;
  int reused = 0;

  int numOfSections() override { return static_cast<int>(sections.size()); }
  int numOfCellsInSection(int s) override { return sections[static_cast<size_t>(s)]; }
  float heightOfCell(int, int) override { return height; }
  TableViewCell* cellAtIndex(int s, int r) override {
    TestCell* cell = table->dequeueCell<TestCell>();
    if (cell) {
      ++reused;
    } else {
      cell = zorva::ext::makeNode<TestCell>(nullptr);
      ++created;
    }
    cell->setContentSize({600, height});
    cell->section = s;
    cell->row = r;
    return cell;
  }
};

class TableViewTest : public widgets_test::WidgetTest {
 protected:
  void make(std::vector<int> sections, float top = 50, float bottom = 50) {
    table = new TableView();
    ASSERT_TRUE(table->init({639, 756}));
    table->setPosition({50, 200});
    scene()->addChild(table);
    table->release();
    source.sections = std::move(sections);
    source.table = table;
    table->setPadding(top, bottom);
    table->setDataSource(&source);
  }

  // The rows shown, in order, checked to sit where the layout puts them.
  std::vector<int> shown() const {
    std::vector<int> rows;
    for (engine::Node* n : table->getChildren()) {
      auto* cell = dynamic_cast<TestCell*>(n);
      if (!cell) continue;
      rows.push_back(cell->row);
      EXPECT_FLOAT_EQ(cell->getPositionX(), 319.5f);
      EXPECT_FLOAT_EQ(cell->getPositionY(), 5300 - 50 - 325.f * static_cast<float>(cell->row) - 162.5f);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  // The rows that overlap the window at the container's position.
  std::vector<int> expectedRows() const {
    const float y = table->getInnerContainerPosition().y;
    std::vector<int> rows;
    for (int k = 0; k < 16; ++k) {
      const float lower = 4925 - 325.f * static_cast<float>(k);
      if (lower < 756 - y && lower + 325 > -y) rows.push_back(k);
    }
    return rows;
  }

  TableView* table = nullptr;
  Source source;
};

TEST_F(TableViewTest, CellsAreReusedWhileScrollingAndAJumpShowsTheRowsAroundTheItem) {
  make({16});
  EXPECT_EQ(table->getInnerContainerSize(), (engine::Size{639, 5300}));
  EXPECT_EQ(table->getInnerContainerPosition().y, 756 - 5300) << "the list starts at its top";
  EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2}));

  // The finger pushes the list up, a screen at a time, as a player reads down it.
  for (int i = 0; i < 4; ++i) {
    h().drag({300, 300}, {300, 900}, 12, 1);
    h().advance(1.0f);
    EXPECT_EQ(shown(), expectedRows()) << "after drag " << i;
  }
  EXPECT_GT(table->getInnerContainerPosition().y, 756 - 5300 + 1500);
  EXPECT_GT(source.reused, 0);
  EXPECT_LE(source.created, 5) << "no more cells than fit on screen at once";

  table->jumpToItem(0, 15);
  EXPECT_EQ(table->getInnerContainerPosition(), (Vec2{0, 0})) << "content bottom at the window bottom";
  EXPECT_EQ(shown(), (std::vector<int>{13, 14, 15}));
  table->jumpToItem(0, 0);
  EXPECT_EQ(table->getInnerContainerPosition(), (Vec2{0, 756 - 5300})) << "content top at the window top";
  EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2}));
  table->jumpToItem(0, 7);  // cell centre 2812.5, centred in the window
  EXPECT_EQ(table->getInnerContainerPosition(), (Vec2{0, -(2812.5f - 378)}));
  EXPECT_EQ(shown(), expectedRows());
  EXPECT_LE(source.created, 5);
}

TEST_F(TableViewTest, APlaceOutsideTheTableIsNullAndEmptySectionsAreSkipped) {
  make({2, 0, 3}, 0, 0);
  EXPECT_EQ(table->getInnerContainerSize().height, 5 * 325.f);

  auto* cell = dynamic_cast<TestCell*>(table->getCell(2, 1));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->section, 2);
  EXPECT_EQ(cell->row, 1);
  EXPECT_EQ(table->getCellByIdx(3), cell) << "flat index 3: section 2, row 1";

  struct Place {
    int section;
    int row;
  };
  for (Place p : {Place{-1, 0}, Place{1, 0}, Place{2, 3}, Place{0, -1}, Place{3, 0}}) {
    EXPECT_EQ(table->getCell(p.section, p.row), nullptr) << p.section << "/" << p.row;
    EXPECT_EQ(table->cellPosition(p.section, p.row), (Vec2{0, 0}));
  }
  EXPECT_EQ(table->getCellByIdx(5), nullptr);
  EXPECT_EQ(table->getCellByIdx(-1), nullptr);

  source.sections = {};
  table->reloadData();
  EXPECT_EQ(table->getInnerContainerSize().height, 5 * 325.f) << "no cells: the container keeps its size";
  EXPECT_EQ(table->getChildrenCount(), 0);
}

TEST_F(TableViewTest, ARowSpreadsItsWidgetsAcrossTheTable) {
  make({});
  auto widget = [] {
    engine::ui::Widget* w = engine::ui::Widget::create();
    w->setContentSize({280, 300});
    return w;
  };
  auto* pair = zorva::ext::makeNode<zorva::TableViewRow>(nullptr, std::vector<engine::ui::Widget*>{widget(), widget()});
  auto* single = zorva::ext::makeNode<zorva::TableViewRow>(nullptr, std::vector<engine::ui::Widget*>{widget()});
  for (zorva::TableViewRow* row : {pair, single}) {
    row->setMargin({36, 10, 36, 20});
    table->addChild(row);
  }
  h().step();  // rows lay out when drawn
  EXPECT_EQ(pair->getContentSize(), (engine::Size{639, 330}));
  EXPECT_EQ(pair->getWidgets()[0]->getPosition(), (Vec2{176, 170}));
  EXPECT_EQ(pair->getWidgets()[1]->getPosition(), (Vec2{463, 170}));
  EXPECT_EQ(single->getWidgets()[0]->getPosition(), (Vec2{36 + 140, 170}));
}

}  // namespace
