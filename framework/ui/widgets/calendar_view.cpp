#include "framework/ui/widgets/calendar_view.h"

#include <ctime>
#include <string>

#include "engine/base/clock.h"
#include "engine/render/sprite.h"
#include "engine/text/label.h"
#include "framework/services/util/dates.h"
#include "framework/ui/widgets/external_calls.h"

namespace zorva {

namespace {

std::tm localDate(int64_t time) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

int64_t localMidnight(int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

}  // namespace

int getNumOfMonth(int64_t start, int64_t end) {
  const std::tm a = localDate(start);
  const std::tm b = localDate(end);
  return (b.tm_year - a.tm_year) * 12 + (b.tm_mon - a.tm_mon) + 1;
}

// ---- DayView

bool DayView::init(int year, int month, int day) {
  if (!Widget::init()) return false;
  year_ = year;
  month_ = month;
  day_ = day;
  setTouchEnabled(true);
  setContentSize({70, 70});
  makeContent(year, month, day);
  setTag(day);
  return true;
}

void DayView::makeContent(int year, int month, int day) {
  (void)year;
  (void)month;
  label_ = ext::makeBoldLabel(this, std::to_string(day), 32, getTextColor());
  if (label_) label_->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
}

int64_t DayView::getDate() { return localMidnight(year_, month_, day_); }

bool DayView::isSelectable() { return getDate() <= engine::clock::wallSeconds(); }

engine::Color4B DayView::getTextColor() { return isSelectable() ? kSelectableColor : kFutureColor; }

void DayView::setSelected(bool selected) {
  selected_ = selected;
  if (selected) {
    if (!selector_) {
      selector_ = engine::Sprite::createWithSpriteFrameName("calendar/selector.png");
      if (selector_) {
        selector_->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
        addChild(selector_, -1);
      }
    }
    if (selector_) selector_->setVisible(true);
    if (label_) label_->setTextColor(engine::Color4B::WHITE);
  } else {
    if (selector_) selector_->setVisible(false);
    if (label_) label_->setTextColor(getTextColor());
  }
}

// ---- MonthView

bool MonthView::init(int year, int month, CalendarViewDelegate* delegate) {
  if (!Widget::init()) return false;
  year_ = year;
  month_ = month;
  delegate_ = delegate;
  return true;
}

DayView* MonthView::dayView(int day) const {
  if (day < 1 || static_cast<size_t>(day) > cells_.size()) return nullptr;
  return dynamic_cast<DayView*>(cells_[static_cast<size_t>(day) - 1]);
}

void MonthView::active() {
  if (built_ || !delegate_) return;
  built_ = true;
  const int days = daysInMonth(year_, month_);
  const int firstColumn = getWeekDay(year_, month_, 1);
  cells_.assign(static_cast<size_t>(days), nullptr);
  for (int d = 1; d <= days; ++d) cells_[static_cast<size_t>(d) - 1] = delegate_->makeDayView(year_, month_, d);

  engine::Size cell;
  for (engine::ui::Widget* w : cells_) {
    if (w) {
      cell = w->getContentSize();
      break;
    }
  }
  const float width = getContentSize().width * getScaleX();
  const float height = getContentSize().height * getScaleY();
  engine::Rect margin;
  for (engine::Node* n = getParent(); n; n = n->getParent()) {
    if (auto* calendar = dynamic_cast<CalendarView*>(n)) {
      margin = calendar->margin;
      break;
    }
  }
  const float left = margin.origin.x, top = margin.origin.y;
  const float right = margin.size.width, bottom = margin.size.height;
  const float columnStep = (width - left - right - 7 * cell.width) / 6 + cell.width;
  const float rowStep = cell.height + (height - top - bottom - 6 * cell.height) / 5;

  for (int d = 1; d <= days; ++d) {
    engine::ui::Widget* w = cells_[static_cast<size_t>(d) - 1];
    if (!w) continue;
    const int slot = firstColumn + d - 1;
    const float column = static_cast<float>(slot % 7);
    const float row = static_cast<float>(slot / 7);
    w->setPosition(left + cell.width / 2 + column * columnStep, height - cell.height / 2 - top - row * rowStep);
    addChild(w);
    if (auto* day = dynamic_cast<DayView*>(w)) day->setClickListener([this, day](engine::Ref*) { onDayClick(day); });
  }
  if (DayView* preset = dayView(delegate_->getDefaultSelectedDay(year_, month_))) select(preset);
}

void MonthView::select(DayView* cell) {
  if (!cell) return;
  if (selected_) selected_->setSelected(false);
  selected_ = cell;
  cell->setSelected(true);
  if (delegate_) delegate_->onSelectedDayChanged(this, cell);
}

void MonthView::onDayClick(DayView* cell) {
  if (!cell || !cell->isSelectable()) return;
  select(cell);
  ext::playClickSound();
}

// ---- CalendarView

bool CalendarView::init() {
  if (!PageView::init()) return false;
  setBounceEnabled(true);
  setScrollBarEnabled(false);
  return true;
}

MonthView* CalendarView::monthAt(ssize_t index) const { return dynamic_cast<MonthView*>(getItem(index)); }

void CalendarView::setDelegate(CalendarViewDelegate* delegate) {
  delegate_ = delegate;
  if (!delegate_) return;
  const int64_t start = delegate_->getStartDate();
  const int months = getNumOfMonth(start, engine::clock::wallSeconds());
  const std::tm first = localDate(start);
  for (int i = 0; i < months; ++i) {
    const int total = first.tm_mon + i;
    MonthView* month = ext::makeNode<MonthView>(nullptr, first.tm_year + 1900 + total / 12, total % 12 + 1, delegate_);
    if (!month) continue;
    month->setContentSize(getContentSize());
    addPage(month);
  }
}

void CalendarView::moveInnerContainer(const engine::Vec2& delta, bool reflectChanges) {
  PageView::moveInnerContainer(delta, reflectChanges);
  const ssize_t index = getCurrentPageIndex();
  if (index < 0) return;
  // The month coming into view: the leftmost one in the window when the pages move right,
  // otherwise the rightmost.
  const float x0 = getInnerContainerPosition().x;
  const float window = getContentSize().width;
  MonthView* uncovered = nullptr;
  for (engine::ui::Widget* page : getItems()) {
    const float half = page->getContentSize().width * page->getScaleX() * 0.5f;
    const float left = x0 + page->getPositionX() - half;
    if (left + 2 * half <= 0 || left >= window) continue;
    auto* month = dynamic_cast<MonthView*>(page);
    if (!month) continue;
    if (!uncovered || delta.x <= 0) uncovered = month;
    if (delta.x > 0) break;
  }
  if (uncovered) uncovered->active();
  if (index != lastPageIndex_) {
    lastPageIndex_ = index;
    if (delegate_) delegate_->onMonthChanged(monthAt(index));
  }
}

void CalendarView::setSelectedDate(int64_t time) {
  if (!delegate_) return;
  const ssize_t index = getNumOfMonth(delegate_->getStartDate(), time) - 1;
  if (index < 0 || index >= static_cast<ssize_t>(getItems().size())) return;
  setCurrentPageIndex(index);
  MonthView* month = monthAt(index);
  if (!month) return;
  month->active();
  month->select(month->dayView(localDate(time).tm_mday));
}

DayView* CalendarView::getSelectedDayView() {
  MonthView* month = monthAt(getCurrentPageIndex());
  return month ? month->getSelected() : nullptr;
}

int64_t CalendarView::getSelectedDate() {
  DayView* day = getSelectedDayView();
  return day ? day->getDate() : 0;
}

void CalendarView::selectDefaultDay() {
  MonthView* month = monthAt(getCurrentPageIndex());
  if (!month || !delegate_) return;
  month->select(month->dayView(delegate_->getDefaultSelectedDay(month->getYear(), month->getMonth())));
}

}  // namespace zorva
