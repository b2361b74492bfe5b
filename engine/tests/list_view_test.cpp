#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/scene.h"
#include "engine/test/harness.h"
#include "engine/ui/list_view.h"

using namespace engine;
using engine::test::Harness;
using engine::ui::ListView;
using engine::ui::ScrollView;
using engine::ui::Widget;

namespace {

class CountingList : public ListView {
 public:
  static CountingList* create() {
    auto* l = new CountingList();
    l->init();
    l->autorelease();
    return l;
  }
  int changes = 0;

 protected:
  void onItemListChanged() override {
    ++changes;
    ListView::onItemListChanged();
  }
};

Widget* item(Size size = {50, 40}, Vec2 anchor = {0.5f, 0.5f}) {
  Widget* w = Widget::create();
  w->setContentSize(size);
  w->setAnchorPoint(anchor);
  return w;
}

// A vertical 200 × 300 list, padding left 10, top 20, right 10, bottom 5, 8 between items.
struct ListViewTest : ::testing::Test {
  void SetUp() override {
    h.runScene(Scene::create());
    list = CountingList::create();
    list->setPosition({50, 50});
    list->setContentSize({200, 300});
    list->setPadding(10, 20, 10, 5);
    list->setItemMargin(8);
    h.runningScene()->addChild(list);
  }
  Harness h;
  CountingList* list = nullptr;
};

TEST_F(ListViewTest, ItemsStackFromTheTopWithPaddingAndItemMargins) {
  std::vector<Widget*> items;
  for (int i = 0; i < 3; ++i) {
    items.push_back(item());
    list->pushBackItem(items.back());
  }
  EXPECT_EQ(list->changes, 3);
  EXPECT_EQ(items[0]->getPosition(), (Vec2{0, 0})) << "laid out lazily";
  EXPECT_EQ(list->getInnerContainerSize(), (Size{200, 300})) << "at least the window";
  EXPECT_EQ(items[0]->getPosition(), (Vec2{100, 260}));
  EXPECT_EQ(items[1]->getPosition(), (Vec2{100, 212}));
  EXPECT_EQ(items[2]->getPosition(), (Vec2{100, 164}));

  // Ten items: 20 + 10 × 40 + 9 × 8 + 5 = 497, and the content still starts at the top.
  for (int i = 3; i < 10; ++i) {
    items.push_back(item());
    list->addChild(items.back());  // any widget added is an item
  }
  h.step();
  EXPECT_EQ(list->getItems().size(), 10u);
  EXPECT_EQ(list->getInnerContainerSize(), (Size{200, 497}));
  EXPECT_EQ(list->getInnerContainerPosition(), (Vec2{0, 300 - 497}));
  EXPECT_EQ(items[0]->getPosition(), (Vec2{100, 457}));
  EXPECT_EQ(items[9]->getPosition(), (Vec2{100, 25}));

  list->setGravity(ListView::Gravity::Left);
  list->layoutNow();
  EXPECT_EQ(items[4]->getPosition().x, 35);
  list->setGravity(ListView::Gravity::Right);
  list->layoutNow();
  EXPECT_EQ(items[4]->getPosition().x, 165);
}

TEST_F(ListViewTest, InsertingAndRemovingKeepTheOrderAndTheMargins) {
  Widget* a = item();
  Widget* b = item();
  Widget* c = item();
  list->pushBackItem(a);
  list->pushBackItem(b);
  list->insertItem(c, 0);
  EXPECT_EQ(list->getItems(), (std::vector<Widget*>{c, a, b}));
  EXPECT_EQ(list->getIndex(a), 1);
  list->layoutNow();
  EXPECT_EQ(c->getPosition().y, 260);
  EXPECT_EQ(a->getPosition().y, 212);

  list->removeItem(0);
  EXPECT_EQ(list->getItems(), (std::vector<Widget*>{a, b}));
  b->removeFromParent();  // however an item leaves, it leaves the list
  EXPECT_EQ(list->getItems(), (std::vector<Widget*>{a}));
  EXPECT_EQ(list->getItem(1), nullptr);
  list->layoutNow();
  EXPECT_EQ(a->getPosition().y, 260) << "the first item has no margin before it";

  Node* plain = Node::create();
  list->addChild(plain);
  EXPECT_EQ(list->getItems().size(), 1u) << "only widgets are items";
  int before = list->changes;
  list->removeAllItems();
  EXPECT_TRUE(list->getItems().empty());
  EXPECT_EQ(list->changes, before + 1);
  EXPECT_EQ(plain->getParent(), list->getInnerContainer());
}

TEST_F(ListViewTest, JumpToItemPutsTheItemPointAtTheWindowPointWithinTheTravel) {
  for (int i = 0; i < 10; ++i) list->pushBackItem(item());
  // Item i's centre sits at container y 457 − 48 i; the travel is −197 … 0.
  list->jumpToItem(5, {0.5f, 0.5f}, {0.5f, 0.5f});
  EXPECT_EQ(list->getInnerContainerPosition(), (Vec2{0, 150 - 217}));
  list->jumpToItem(9, {0.5f, 0.5f}, {0.5f, 0.5f});
  EXPECT_EQ(list->getInnerContainerPosition(), (Vec2{0, 0}));
  list->jumpToItem(0, {0.5f, 0.5f}, {0.5f, 0.5f});
  EXPECT_EQ(list->getInnerContainerPosition(), (Vec2{0, -197}));
  list->jumpToItem(2, {0, 1}, {0, 1});  // the item's top (381) at the window's top
  EXPECT_EQ(list->getInnerContainerPosition(), (Vec2{0, 300 - 381}));
  list->jumpToItem(42, {0.5f, 0.5f}, {0.5f, 0.5f});
  EXPECT_EQ(list->getInnerContainerPosition(), (Vec2{0, 300 - 381})) << "no such item: no move";

  list->scrollToItem(0, {0.5f, 0.5f}, {0.5f, 0.5f}, 0.5f);
  h.step(30);
  EXPECT_EQ(list->getInnerContainerPosition(), (Vec2{0, -197}));
}

TEST_F(ListViewTest, HorizontalListsStackFromTheLeft) {
  list->setDirection(ScrollView::Direction::Horizontal);
  list->setContentSize({300, 100});
  list->setPadding(0, 0, 0, 0);
  list->setItemMargin(5);
  std::vector<Widget*> items;
  for (int i = 0; i < 6; ++i) {
    items.push_back(item({50, 40}, {0, 0}));
    list->pushBackItem(items.back());
  }
  EXPECT_EQ(list->getInnerContainerSize(), (Size{6 * 50 + 5 * 5, 100}));
  EXPECT_EQ(items[0]->getPosition(), (Vec2{0, 30}));
  EXPECT_EQ(items[2]->getPosition(), (Vec2{110, 30}));
  list->setGravity(ListView::Gravity::Top);
  list->layoutNow();
  EXPECT_EQ(items[2]->getPosition(), (Vec2{110, 60}));
}

}  // namespace
