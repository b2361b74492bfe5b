#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "engine/base/clock.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/test/fixtures.h"
#include "engine/text/label.h"
#include "framework/ui/widgets/calendar_view.h"
#include "framework/ui/widgets/external_calls.h"
#include "widget_test_support.h"

namespace fx = engine::test::fixtures;
using engine::Vec2;
using zorva::CalendarView;
using zorva::DayView;
using zorva::MonthView;

namespace {

int64_t localMidnight(int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

struct Delegate : zorva::CalendarViewDelegate {
  int64_t start = 0;
  std::vector<int> monthsShown;
  std::vector<int> daysSelected;

  int64_t getStartDate() override { return start; }
  engine::ui::Widget* makeDayView(int year, int month, int day) override {
    return zorva::ext::makeNode<DayView>(nullptr, year, month, day);
  }
  int getDefaultSelectedDay(int, int) override { return 1; }
  void onMonthChanged(MonthView* month) override { monthsShown.push_back(month ? month->getMonth() : 0); }
  void onSelectedDayChanged(MonthView*, DayView* day) override { daysSelected.push_back(day->getDay()); }
};

// Local time is pinned to UTC+9, where the clock's start, 10 March 2024 20:00 UTC, is already
// 11 March 05:00: the 11th is today and selectable, though it is still the 10th in UTC.
class CalendarViewTest : public widgets_test::WidgetTest {
 protected:
  void SetUp() override {
    setenv("TZ", "JST-9", 1);
    tzset();
    config.wallClockBase = 1710100800;
    WidgetTest::SetUp();
    fx::virtualSheet("calendar", {{"calendar/selector.png", {70, 70}}});
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("calendar.plist"));
    calendar = zorva::ext::makeNode<CalendarView>(scene());
    ASSERT_NE(calendar, nullptr);
    calendar->setContentSize({510, 460});
    calendar->setPosition({100, 400});
    calendar->margin = engine::Rect(10, 20, 10, 20);
    delegate.start = localMidnight(2024, 1, 15) + 3600 * 10;
  }

  size_t clickSounds() const {
    size_t n = 0;
    for (const auto& r : h().audio())
      if (r.op == "play" && r.file == "sfx/click.mp3") ++n;
    return n;
  }
  const engine::test::Harness& h() const { return *harness; }
  using WidgetTest::h;

  CalendarView* calendar = nullptr;
  Delegate delegate;
};

TEST_F(CalendarViewTest, OnlyTodayAndEarlierCanBeChosenInLocalTime) {
  calendar->setDelegate(&delegate);
  ASSERT_EQ(calendar->getItems().size(), 3u) << "January to March";
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(calendar->monthAt(i)->isBuilt());

  calendar->setSelectedDate(engine::clock::wallSeconds());
  EXPECT_EQ(calendar->getCurrentPageIndex(), 2);
  MonthView* march = calendar->monthAt(2);
  EXPECT_TRUE(march->isBuilt());
  EXPECT_FALSE(calendar->monthAt(0)->isBuilt());
  EXPECT_FALSE(calendar->monthAt(1)->isBuilt());
  EXPECT_EQ(delegate.monthsShown, std::vector<int>{3});
  EXPECT_EQ(delegate.daysSelected, (std::vector<int>{1, 11})) << "the default day, then today";
  EXPECT_EQ(calendar->getSelectedDate(), localMidnight(2024, 3, 11));

  // 1 March 2024 is a Friday: column 5 of row 0; the 11th is column 1 of row 2.
  EXPECT_EQ(march->dayView(1)->getPosition(), (Vec2{10 + 35 + 5 * 70, 460 - 35 - 20}));
  EXPECT_EQ(march->dayView(11)->getPosition(), (Vec2{10 + 35 + 70, 460 - 35 - 20 - 2 * 70}));
  EXPECT_EQ(march->dayView(32), nullptr);

  DayView* today = march->dayView(11);
  DayView* tomorrow = march->dayView(12);
  EXPECT_TRUE(today->isSelectable());
  EXPECT_FALSE(tomorrow->isSelectable());
  EXPECT_EQ(tomorrow->getLabel()->getTextColor(), DayView::kFutureColor);
  EXPECT_EQ(march->dayView(10)->getLabel()->getTextColor(), DayView::kSelectableColor);
  EXPECT_EQ(today->getLabel()->getTextColor(), engine::Color4B::WHITE) << "selected";
  EXPECT_EQ(today->getLabel()->getString(), "11");
  EXPECT_EQ(today->getTag(), 11);

  h().tapNode(tomorrow);
  h().step();
  EXPECT_EQ(march->getSelected(), today) << "a future day cannot be chosen";
  EXPECT_EQ(clickSounds(), 0u);

  DayView* fifth = march->dayView(5);
  h().tapNode(fifth);
  h().step();
  EXPECT_EQ(march->getSelected(), fifth);
  EXPECT_EQ(calendar->getSelectedDate(), 1709564400) << "local midnight, 4 March 15:00 UTC";
  EXPECT_EQ(clickSounds(), 1u);
  EXPECT_TRUE(fifth->isSelected());
  EXPECT_FALSE(today->isSelected());
  EXPECT_EQ(today->getLabel()->getTextColor(), DayView::kSelectableColor);
  EXPECT_EQ(delegate.daysSelected.back(), 5);
}

TEST_F(CalendarViewTest, AMonthIsBuiltWhenItComesIntoView) {
  calendar->setDelegate(&delegate);
  calendar->setCurrentPageIndex(2);
  ASSERT_TRUE(calendar->monthAt(2)->isBuilt());

  const Vec2 centre = h().worldCenter(calendar);
  h().drag({centre.x - 200, centre.y + 200}, {centre.x + 200, centre.y + 200}, 10, 1);
  h().advance(1.0f);
  EXPECT_EQ(calendar->getCurrentPageIndex(), 1);
  EXPECT_TRUE(calendar->monthAt(1)->isBuilt());
  EXPECT_FALSE(calendar->monthAt(0)->isBuilt());
  EXPECT_EQ(delegate.monthsShown, (std::vector<int>{3, 2}));
  EXPECT_EQ(calendar->getSelectedDate(), localMidnight(2024, 2, 1)) << "February's default day";
  EXPECT_EQ(calendar->monthAt(1)->dayView(29)->getDay(), 29) << "2024 is a leap year";
  EXPECT_EQ(calendar->monthAt(1)->dayView(30), nullptr);

  calendar->setSelectedDate(localMidnight(2023, 12, 31));
  calendar->setSelectedDate(localMidnight(2024, 4, 1));
  EXPECT_EQ(calendar->getCurrentPageIndex(), 1) << "dates outside the pages are ignored";
}

}  // namespace
