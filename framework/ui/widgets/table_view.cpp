#include "framework/ui/widgets/table_view.h"

#include <algorithm>

#include "engine/scene/director.h"

namespace zorva {

using engine::Size;
using engine::Vec2;

TableView::TableView() { visibleCells_.max_load_factor(1.0f); }

TableView::~TableView() = default;

bool TableView::init(const Size& size) {
  if (!ScrollView::init()) return false;
  setContentSize(size);
  setBounceEnabled(true);
  setDirection(Direction::Vertical);
  return true;
}

void TableView::setDataSource(TableViewDataSource* source) {
  dataSource_ = source;
  reloadData();
}

void TableView::setPadding(float top, float bottom) {
  paddingTop_ = top;
  paddingBottom_ = bottom;
}

int TableView::flatIndexOf(int section, int row) const {
  if (section < 0 || static_cast<size_t>(section) >= sectionEnds_.size()) return -1;
  const int before = section == 0 ? 0 : sectionEnds_[static_cast<size_t>(section) - 1];
  if (row < 0 || row >= sectionEnds_[static_cast<size_t>(section)] - before) return -1;
  return before + row;
}

void TableView::toSectionAndRow(int flatIndex, int& section, int& row) const {
  for (size_t s = 0; s < sectionEnds_.size(); ++s) {
    if (flatIndex < sectionEnds_[s]) {
      section = static_cast<int>(s);
      row = flatIndex - (s == 0 ? 0 : sectionEnds_[s - 1]);
      return;
    }
  }
  section = 0;
  row = flatIndex;
}

void TableView::layoutCells() {
  sectionEnds_.clear();
  cellOffsets_.clear();
  if (!dataSource_) return;
  const int sections = dataSource_->numOfSections();
  int count = 0;
  float height = 0;
  for (int s = 0; s < sections; ++s) {
    const int n = std::max(0, dataSource_->numOfCellsInSection(s));
    count += n;
    sectionEnds_.push_back(count);
    for (int r = 0; r < n; ++r) {
      height += dataSource_->heightOfCell(s, r);
      cellOffsets_.push_back(height);
    }
  }
  if (count == 0) return;
  const Size window = getContentSize();
  const float containerHeight = std::max(window.height, height + paddingTop_ + paddingBottom_);
  for (float& offset : cellOffsets_) offset = containerHeight - offset - paddingTop_;
  setInnerContainerSize({window.width, containerHeight});
}

void TableView::recycle(int flatIndex) {
  auto it = visibleCells_.find(flatIndex);
  if (it == visibleCells_.end()) return;
  TableViewCell* cell = it->second;
  visibleCells_.erase(it);
  recycled_.pushBack(cell);
  // Without cleanup: the cell's actions and timers survive its time in the pool.
  cell->removeFromParentAndCleanup(false);
}

void TableView::recycleAll() {
  std::vector<int32_t> shown;
  shown.reserve(visibleCells_.size());
  for (const auto& [index, cell] : visibleCells_) shown.push_back(index);
  std::sort(shown.begin(), shown.end());
  for (int32_t index : shown) recycle(index);
  visibleCells_.clear();
}

TableViewCell* TableView::makePresent(int flatIndex) {
  auto it = visibleCells_.find(flatIndex);
  if (it != visibleCells_.end()) return it->second;
  if (!dataSource_ || flatIndex < 0 || flatIndex >= totalCells()) return nullptr;
  int section = 0;
  int row = 0;
  toSectionAndRow(flatIndex, section, row);
  TableViewCell* cell = dataSource_->cellAtIndex(section, row);
  if (!cell) return nullptr;
  const float height = dataSource_->heightOfCell(section, row);
  cell->setPosition(getContentSize().width * 0.5f, height * 0.5f + cellOffsets_[static_cast<size_t>(flatIndex)]);
  addChild(cell);
  visibleCells_[flatIndex] = cell;
  return cell;
}

void TableView::updateVisibleCells() {
  const int total = totalCells();
  if (sectionEnds_.empty() || total == 0) return;
  const float y = getInnerContainerPosition().y;
  const float top = getContentSize().height - y;
  const float bottom = -y;
  // Lower edges fall with the index, so each bound is the first offset below it.
  const auto below = [](float edge) { return [edge](float offset) { return !(offset < edge); }; };
  const auto begin = cellOffsets_.begin();
  auto firstIt = std::partition_point(begin, cellOffsets_.end(), below(top));
  const int first = firstIt == cellOffsets_.end() ? 0 : static_cast<int>(firstIt - begin);
  int last = total - 1;
  if (total >= 2) {
    auto lastIt = std::partition_point(begin, begin + (total - 1), below(bottom));
    if (lastIt != begin + (total - 1)) last = static_cast<int>(lastIt - begin);
  }
  std::vector<int32_t> leaving;
  for (const auto& [index, cell] : visibleCells_)
    if (index < first || index > last) leaving.push_back(index);
  std::sort(leaving.begin(), leaving.end());
  for (int32_t index : leaving) recycle(index);
  for (int k = first; k <= last; ++k) makePresent(k);
}

void TableView::moveInnerContainer(const Vec2& delta, bool reflectChanges) {
  ScrollView::moveInnerContainer(delta, reflectChanges);
  updateVisibleCells();
}

void TableView::reloadData() {
  recycleAll();
  if (!dataSource_) return;
  const Vec2 position = getInnerContainerPosition();
  layoutCells();
  if (!recycled_.empty()) setInnerContainerPosition(position);
  updateVisibleCells();
}

void TableView::reloadAndKeepPosition() {
  if (!dataSource_) return;
  const Size oldSize = getInnerContainerSize();
  const Vec2 oldPosition = getInnerContainerPosition();
  recycleAll();
  layoutCells();
  const float window = getContentSize().height;
  const float newHeight = getInnerContainerSize().height;
  Vec2 position = oldPosition;
  if (oldSize.height < window)
    position.y = window - newHeight;
  else
    position.y = oldPosition.y - (newHeight - oldSize.height);
  stopAutoScroll();
  setInnerContainerPosition(position);
  updateVisibleCells();
}

void TableView::reloadAndJumpToItem(int section, int row) {
  if (!dataSource_) return;
  recycleAll();
  layoutCells();
  stopAutoScroll();
  setInnerContainerPosition(cellPosition(section, row));
  updateVisibleCells();
}

void TableView::reloadAndJumpToPosition(const Vec2& position) {
  if (!dataSource_) return;
  recycleAll();
  layoutCells();
  stopAutoScroll();
  setInnerContainerPosition(position);
  updateVisibleCells();
}

Vec2 TableView::cellPosition(int section, int row) const {
  const int k = flatIndexOf(section, row);
  if (k < 0 || !dataSource_) return {0, 0};
  const float window = getContentSize().height;
  const float centre = dataSource_->heightOfCell(section, row) * 0.5f + cellOffsets_[static_cast<size_t>(k)];
  const float t = centre - window * 0.5f;
  float y = t < 0 ? 0 : -t;
  y = std::max(y, -(getInnerContainerSize().height - window));
  return {0, y};
}

void TableView::jumpToItem(int section, int row) { jumpToPosition(cellPosition(section, row)); }

void TableView::jumpToPosition(const Vec2& position) {
  stopAutoScroll();
  setInnerContainerPosition(position);
  updateVisibleCells();
}

void TableView::scrollToItem(int section, int row, float seconds) {
  startAutoScroll(cellPosition(section, row) - getInnerContainerPosition(), seconds, true);
}

TableViewCell* TableView::getCell(int section, int row) { return getCellByIdx(flatIndexOf(section, row)); }

TableViewCell* TableView::getCellByIdx(int flatIndex) { return makePresent(flatIndex); }

// ---- TableViewRow

TableViewRow::~TableViewRow() = default;

bool TableViewRow::init(const std::vector<engine::ui::Widget*>& widgets) {
  if (!TableViewCell::init()) return false;
  for (engine::ui::Widget* w : widgets) {
    if (!w) continue;
    addChild(w);
    widgets_.push_back(w);
  }
  dirty_ = true;
  return true;
}

void TableViewRow::setMargin(const engine::Margin& margin) {
  margin_ = margin;
  dirty_ = true;
}

void TableViewRow::layoutIfDirty() const {
  if (!dirty_) return;
  dirty_ = false;
  if (widgets_.empty()) return;
  auto* self = const_cast<TableViewRow*>(this);
  const Size first = widgets_.front()->getContentSize();
  const engine::Node* parent = getParent();
  const float width = parent ? parent->getContentSize().width * parent->getScaleX()
                             : engine::Director::getInstance()->getVisibleSize().width;
  self->setContentSize({width, first.height + margin_.top + margin_.bottom});
  const size_t n = widgets_.size();
  const float gap = n >= 2 ? (width - margin_.left - margin_.right - static_cast<float>(n) * first.width) /
                                 static_cast<float>(n - 1)
                           : 0;
  for (size_t i = 0; i < n; ++i) {
    const float fi = static_cast<float>(i);
    widgets_[i]->setPosition(margin_.left + (fi + 0.5f) * first.width + fi * gap,
                             margin_.bottom + first.height * 0.5f);
  }
}

const Size& TableViewRow::getContentSize() const {
  layoutIfDirty();
  return TableViewCell::getContentSize();
}

void TableViewRow::visit(engine::Renderer* renderer, const engine::Affine& parentTransform, uint32_t parentFlags) {
  layoutIfDirty();
  TableViewCell::visit(renderer, parentTransform, parentFlags);
}

}  // namespace zorva
