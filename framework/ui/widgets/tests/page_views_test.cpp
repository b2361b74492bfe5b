#include <gtest/gtest.h>

#include <vector>

#include "engine/base/log.h"
#include "framework/ui/widgets/external_calls.h"
#include "framework/ui/widgets/page_views.h"
#include "widget_test_support.h"

using engine::Vec2;

namespace {

struct LazyPage : engine::ui::Widget, zorva::GoodPageItem {
  int builds = 0;
  void initPageContent() override {
    ++builds;
    addChild(engine::Node::create());
  }
};

struct CountingListener : zorva::PageViewListener {
  int changes = 0;
  void onPageChanged() override { ++changes; }
};

class GoodPageViewTest : public widgets_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    pager = zorva::ext::makeNode<zorva::GoodPageView>(scene());
    ASSERT_NE(pager, nullptr);
    for (int i = 0; i < 3; ++i) {
      pages.push_back(zorva::ext::makeNode<LazyPage>(nullptr));
      pager->addPage(pages.back());
    }
    pager->listener = &listener;
    pager->setCurrentPageIndex(0);
  }

  std::vector<int> builds() const {
    std::vector<int> out;
    for (LazyPage* p : pages) out.push_back(p->builds);
    return out;
  }
  std::vector<bool> visible() const {
    std::vector<bool> out;
    for (LazyPage* p : pages) out.push_back(p->isVisible());
    return out;
  }

  zorva::GoodPageView* pager = nullptr;
  std::vector<LazyPage*> pages;
  CountingListener listener;
};

TEST_F(GoodPageViewTest, APageIsBuiltOnceWhenItFirstComesOnScreen) {
  EXPECT_EQ(pager->getContentSize(), (engine::Size{750, 1334}));
  EXPECT_EQ(builds(), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(visible(), (std::vector<bool>{true, false, false}));

  // The finger starts leftwards: page 1's left edge passes the right screen edge at once.
  h().touchDown({600, 600});
  h().step();
  h().touchMove({599, 600});
  h().step();
  EXPECT_EQ(builds(), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(visible(), (std::vector<bool>{true, true, false}));
  h().touchUp({599, 600});
  h().advance(1.0f);
  EXPECT_EQ(visible(), (std::vector<bool>{true, false, false})) << "back on page 0, page 1 is hidden again";

  // Back and forth over page 1, then on to it.
  for (int i = 0; i < 3; ++i) {
    h().drag({600, 600}, {500, 600}, 5, 1);
    h().advance(1.0f);
  }
  EXPECT_EQ(builds(), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(listener.changes, 0);
  h().drag({700, 600}, {100, 600}, 10, 1);
  h().advance(1.0f);
  EXPECT_EQ(pager->getCurrentPageIndex(), 1);
  EXPECT_EQ(listener.changes, 1);
  EXPECT_EQ(visible(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(builds(), (std::vector<int>{1, 1, 0})) << "page 2 only touches the right edge";
  EXPECT_EQ(pages[1]->getChildrenCount(), 1);
}

TEST_F(GoodPageViewTest, APageTouchingTheLeftEdgeIsOffScreen) {
  pager->listener = nullptr;
  pager->setCurrentPageIndex(1);  // page 0's right edge at exactly 0
  EXPECT_EQ(pager->getInnerContainerPosition().x, -750);
  EXPECT_EQ(visible(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(builds(), (std::vector<int>{1, 1, 0}));
}

struct NumberedSource : zorva::PageViewDataSource {
  int made = 0;
  int numOfPages() override { return 6; }
  engine::ui::Widget* pageAtIndex(int index) override {
    ++made;
    engine::ui::Widget* content = engine::ui::Widget::create();
    content->setTag(index);
    return content;
  }
};

class RecyclePageViewTest : public widgets_test::WidgetTest {};

TEST_F(RecyclePageViewTest, OnlyTheCurrentPageAndItsNeighboursHoldContent) {
  NumberedSource source;
  auto* pager = new zorva::RecyclePageView();
  ASSERT_TRUE(pager->init({400, 300}));
  scene()->addChild(pager);
  pager->release();
  pager->setDataSource(&source);

  auto contents = [&] {
    std::vector<int> tags;
    for (engine::ui::Widget* page : pager->getItems()) {
      auto* content = static_cast<zorva::PageWrapper*>(page)->getContent();
      tags.push_back(content ? content->getTag() : -1);
    }
    return tags;
  };
  EXPECT_EQ(contents(), (std::vector<int>{0, 1, -1, -1, -1, -1}));
  pager->setCurrentPageIndex(3);
  EXPECT_EQ(contents(), (std::vector<int>{0, -1, 2, 3, 4, -1})) << "page 1 (two before) gave its content up";
  EXPECT_EQ(engine::logcap::count("recycle"), 1u);
  EXPECT_EQ(source.made, 5);
}

}  // namespace
