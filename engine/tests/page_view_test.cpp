#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/scene.h"
#include "engine/test/harness.h"
#include "engine/ui/page_view.h"

using namespace engine;
using engine::test::Harness;
using engine::ui::ListView;
using engine::ui::PageEvent;
using engine::ui::PageView;
using engine::ui::Widget;

namespace {

Widget* page(Size size = {10, 10}) {
  Widget* w = Widget::create();
  w->setContentSize(size);
  return w;
}

// A 400 × 300 pager at (100, 100) with three pages, each sized to the view.
struct PageViewTest : ::testing::Test {
  void SetUp() override {
    h.runScene(Scene::create());
    pager = PageView::create();
    pager->setPosition({100, 100});
    pager->setContentSize({400, 300});
    for (int i = 0; i < 3; ++i) {
      pages.push_back(page());
      pager->addPage(pages.back());
    }
    pager->addEventListener([this](Ref*, PageEvent) { ++turnings; });
    h.runningScene()->addChild(pager);
  }
  float x() const { return pager->getInnerContainerPosition().x; }
  Harness h;
  PageView* pager = nullptr;
  std::vector<Widget*> pages;
  int turnings = 0;
};

TEST_F(PageViewTest, PagesTakeTheViewsSizeAndTheCurrentPageIsTheNearestToTheCentre) {
  EXPECT_EQ(pager->getDirection(), PageView::Direction::Horizontal);
  EXPECT_EQ(pager->getInnerContainerSize(), (Size{1200, 300}));
  EXPECT_EQ(pages[1]->getContentSize(), (Size{400, 300}));
  EXPECT_EQ(pages[1]->getPosition(), (Vec2{600, 150}));
  EXPECT_EQ(pager->getCurrentPageIndex(), 0);

  pager->setCurrentPageIndex(2);
  EXPECT_EQ(x(), -800);
  EXPECT_EQ(pager->getCurrentPageIndex(), 2);
  pager->setInnerContainerPosition({-599, 0});  // the window's centre at container x 799: page 1 (600) is nearest
  EXPECT_EQ(pager->getCurrentPageIndex(), 1);
  pager->setCurrentPageIndex(7);
  EXPECT_EQ(x(), -800) << "brought into range";

  pager->removeAllPages();
  EXPECT_EQ(pager->getCurrentPageIndex(), -1);
  pager->setCurrentPageIndex(0);
  pager->scrollToPage(1);
  EXPECT_FALSE(pager->isAutoScrolling());
}

// The finger travels `travel` units (negative: leftwards, towards the next page) from the page
// `from`; the turn threshold is a quarter of the width (100) unless set.
struct TurnCase {
  int from;
  float travel;
  float threshold;
  int expected;
};

TEST_F(PageViewTest, ADragTurnsAPageOnlyPastTheThreshold) {
  const TurnCase cases[] = {
      {0, -99, 0, 0},  {0, -100, 0, 0},  {0, -101, 0, 1}, {0, -250, 0, 1},  // past half: the nearest
      {0, 150, 0, 0},                                                      // no page before the first
      {1, 120, 0, 0},  {1, 80, 0, 1},    {2, -300, 0, 2},                  // none after the last
      {0, -60, 50, 1}, {0, -40, 50, 0},                                    // a custom threshold
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " by " << c.travel << " threshold " << c.threshold);
    pager->setTurnThreshold(c.threshold);
    pager->setCurrentPageIndex(c.from);
    turnings = 0;
    h.drag({300, 250}, {300 + c.travel, 250}, 10, 2);
    h.step(18);  // a page scroll takes 0.3 s
    EXPECT_FLOAT_EQ(x(), -400.f * static_cast<float>(c.expected));
    EXPECT_EQ(pager->getCurrentPageIndex(), c.expected);
    EXPECT_FALSE(pager->isAutoScrolling());
    EXPECT_LE(turnings, 1);
  }
}

TEST_F(PageViewTest, ScrollToPageTakesAThirdOfASecondAttenuated) {
  pager->scrollToPage(2);
  h.step(9);  // p = 0.5: 1 − 0.5³ = 0.875 of the way
  EXPECT_NEAR(x(), -700, 1e-2);
  EXPECT_EQ(pager->getCurrentPageIndex(), 2);
  h.step(8);
  EXPECT_GT(x(), -800);
  EXPECT_EQ(turnings, 0);
  h.step(1);
  EXPECT_FLOAT_EQ(x(), -800);
  EXPECT_EQ(turnings, 1);

  pager->scrollToPage(0, 1.0f);
  h.step(59);
  EXPECT_LT(x(), 0);
  h.step(1);
  EXPECT_FLOAT_EQ(x(), 0);
}

// Pages that keep their own size (the list's rule): the paddings still centre the first and
// the last page, and the item margin separates the pages.
class KeepSizePager : public PageView {
 public:
  static KeepSizePager* create() {
    auto* p = new KeepSizePager();
    p->init();
    p->autorelease();
    return p;
  }
  int listChanges = 0;
  int moves = 0;

 protected:
  void remedyLayoutParameter(Widget* item) override { ListView::remedyLayoutParameter(item); }
  void onItemListChanged() override {
    ++listChanges;
    PageView::onItemListChanged();
  }
  void moveInnerContainer(const Vec2& delta, bool reflectChanges) override {
    ++moves;
    PageView::moveInnerContainer(delta, reflectChanges);
  }
};

TEST(PageViewKeepSizeTest, PagePaddingsCentreEveryPage) {
  Harness h;
  h.runScene(Scene::create());
  KeepSizePager* pager = KeepSizePager::create();
  pager->setContentSize({400, 300});
  pager->setItemMargin(20);
  h.runningScene()->addChild(pager);
  std::vector<Widget*> pages;
  for (int i = 0; i < 3; ++i) {
    pages.push_back(page({300, 200}));
    pager->addPage(pages.back());
  }
  EXPECT_EQ(pager->listChanges, 3);
  // 50 + 3 × 300 + 2 × 20 + 50
  EXPECT_EQ(pager->getInnerContainerSize(), (Size{1040, 300}));
  EXPECT_EQ(pages[0]->getContentSize(), (Size{300, 200}));
  EXPECT_EQ(pages[0]->getPosition(), (Vec2{200, 150}));
  EXPECT_EQ(pages[1]->getPosition(), (Vec2{520, 150}));
  EXPECT_EQ(pages[2]->getPosition(), (Vec2{840, 150}));

  pager->setCurrentPageIndex(2);
  EXPECT_EQ(pager->getInnerContainerPosition(), (Vec2{-640, 0}));
  EXPECT_EQ(pager->moves, 1);
  pager->scrollToPage(1);
  h.step(18);
  EXPECT_EQ(pager->getInnerContainerPosition(), (Vec2{-320, 0}));
  EXPECT_EQ(pager->moves, 1 + 18) << "every page-scroll step goes through moveInnerContainer";

  pager->removePage(pages[0]);
  EXPECT_EQ(pager->listChanges, 4);
  EXPECT_EQ(pager->getItems().size(), 2u);
}

}  // namespace
