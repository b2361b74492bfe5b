#pragma once
// A horizontally paged month calendar: one page per month from the delegate's start date up to
// the current month, a 7 × 6 grid of day cells built when the month first comes into view, days
// after today (in local time) greyed and not selectable, and one selected day per month
// reported to the delegate. Nothing shows until a delegate is set.
#include <cstdint>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/geometry.h"
#include "engine/ui/page_view.h"
#include "engine/ui/widget.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

namespace zorva {

class CalendarView;
class DayView;
class MonthView;

// Months from the month of `start` to the month of `end`, both counted, in local time:
// (year difference) × 12 + month difference + 1.
int getNumOfMonth(int64_t start, int64_t end);

class CalendarViewDelegate {
 public:
  // The first month shown is this date's month.
  virtual int64_t getStartDate() = 0;
  // The cell of a day, as a rule a DayView; null leaves the day empty.
  virtual engine::ui::Widget* makeDayView(int year, int month, int day) = 0;
  virtual int getDefaultSelectedDay(int year, int month) = 0;
  virtual void onMonthChanged(MonthView* month) = 0;
  virtual void onSelectedDayChanged(MonthView* month, DayView* day) = 0;

 protected:
  ~CalendarViewDelegate() = default;
};

class DayView : public engine::ui::Widget {
 public:
  // 70 × 70, touch enabled, the day number in a bold 32-point label at the centre, tagged with
  // the day.
  bool init(int year, int month, int day);
  std::string typeName() const override { return "DayView"; }

  // Today or earlier, in local time.
  virtual bool isSelectable();
  virtual void setSelected(bool selected);
  // Local midnight of the day.
  virtual int64_t getDate();
  virtual void makeContent(int year, int month, int day);
  virtual engine::Color4B getTextColor();

  int getYear() const { return year_; }
  int getMonth() const { return month_; }
  int getDay() const { return day_; }
  bool isSelected() const { return selected_; }
  engine::Label* getLabel() const { return label_; }

  static constexpr engine::Color4B kSelectableColor{77, 89, 117, 255};
  static constexpr engine::Color4B kFutureColor{204, 206, 211, 255};

 protected:
  int year_ = 0;
  int month_ = 0;
  int day_ = 0;
  bool selected_ = false;
  engine::Label* label_ = nullptr;       // a child
  engine::Sprite* selector_ = nullptr;  // a child, made on first selection
};

class MonthView : public engine::ui::Widget {
 public:
  bool init(int year, int month, CalendarViewDelegate* delegate);
  std::string typeName() const override { return "MonthView"; }

  // Builds the day cells once (only with a delegate) and selects the delegate's default day.
  void active();
  bool isBuilt() const { return built_; }
  // Deselects the previous cell, selects this one and tells the delegate.
  void select(DayView* cell);
  // The cell of the day, or null.
  DayView* dayView(int day) const;
  DayView* getSelected() const { return selected_; }
  int getYear() const { return year_; }
  int getMonth() const { return month_; }

  // A click on a cell: selects it when it is selectable, with the click sound.
  virtual void onDayClick(DayView* cell);

 private:
  int year_ = 0;
  int month_ = 1;
  CalendarViewDelegate* delegate_ = nullptr;
  bool built_ = false;
  DayView* selected_ = nullptr;
  std::vector<engine::ui::Widget*> cells_;  // by day − 1; children, held by the node tree
};

class CalendarView : public engine::ui::PageView {
 public:
  // A page view with bouncing on and the scroll bar off.
  bool init() override;
  std::string typeName() const override { return "CalendarView"; }

  // Not owned. Adds one month page per month from the start date's month to the current one.
  void setDelegate(CalendarViewDelegate* delegate);
  CalendarViewDelegate* getDelegate() const { return delegate_; }

  // Shows the date's month, builds it and selects the date's day; dates outside the pages are
  // ignored.
  void setSelectedDate(int64_t time);
  // The date of the selected cell of the month in the centre of the view; 0 when none.
  int64_t getSelectedDate();
  DayView* getSelectedDayView();
  void selectDefaultDay();

  MonthView* monthAt(ssize_t index) const;

  // Left in x, top in y, right in width, bottom in height; set directly by the layout element.
  engine::Rect margin;

 protected:
  void moveInnerContainer(const engine::Vec2& delta, bool reflectChanges) override;

 private:
  CalendarViewDelegate* delegate_ = nullptr;
  ssize_t lastPageIndex_ = 0;
};

}  // namespace zorva
