#pragma once
// A vertical list that makes cells only for the rows on screen and keeps the cells that scroll
// away for reuse. The data source gives sections, cells per section, cell heights and the cells
// themselves; the table stacks the cells from the top of its container downwards, between a top
// and a bottom padding, centres each cell across, and on every move of the container adds the
// cells that came into view and recycles those that left it.
//
// Cells are numbered across all sections (section 0 first): the flat index. Shown cells keep
// their index until the next reload, so a source that changes must be followed by a reload.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/ref.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/widget.h"

namespace zorva {

// What the table recycles.
class TableViewCell : public engine::ui::Widget {
 public:
  std::string typeName() const override { return "TableViewCell"; }
};

class TableViewDataSource {
 public:
  virtual int numOfSections() = 0;
  virtual int numOfCellsInSection(int section) = 0;
  virtual float heightOfCell(int section, int row) = 0;
  // An autoreleased cell: a fresh one or one taken back with TableView::dequeueCell.
  virtual TableViewCell* cellAtIndex(int section, int row) = 0;

 protected:
  ~TableViewDataSource() = default;
};

class TableView : public engine::ui::ScrollView {
 public:
  TableView();
  ~TableView() override;
  // The window size, bouncing on, vertical.
  bool init(const engine::Size& size);
  std::string typeName() const override { return "TableView"; }

  // Not owned: the owner outlives the table. Reloads at once.
  void setDataSource(TableViewDataSource* source);
  // Take effect at the next reload.
  void setPadding(float top, float bottom);

  void reloadData();
  // The same content stays at the window's top (a list shorter than the window starts at its top).
  void reloadAndKeepPosition();
  void reloadAndJumpToItem(int section, int row);
  void reloadAndJumpToPosition(const engine::Vec2& position);

  void jumpToItem(int section, int row);
  void jumpToPosition(const engine::Vec2& position);
  void scrollToItem(int section, int row, float seconds);

  // The cell at that place, made first when it is not on screen; null for a place outside the
  // table.
  TableViewCell* getCell(int section, int row);
  TableViewCell* getCellByIdx(int flatIndex);

  // The first recycled cell whose type is T, taken out of the pool and autoreleased (the caller
  // adds it to a parent or it is freed); null when there is none.
  template <class T>
  T* dequeueCell() {
    for (size_t i = 0; i < recycled_.size(); ++i) {
      if (T* cell = dynamic_cast<T*>(recycled_.at(i))) {
        cell->retain();
        recycled_.erase(i);
        cell->autorelease();
        return cell;
      }
    }
    return nullptr;
  }

  // The container position that centres the cell in the window as far as the travel allows;
  // (0, 0) for a place outside the table.
  engine::Vec2 cellPosition(int section, int row) const;

 protected:
  void moveInnerContainer(const engine::Vec2& delta, bool reflectChanges) override;

 private:
  int totalCells() const { return sectionEnds_.empty() ? 0 : sectionEnds_.back(); }
  // The flat index of a place inside the table, or -1.
  int flatIndexOf(int section, int row) const;
  void toSectionAndRow(int flatIndex, int& section, int& row) const;
  void layoutCells();
  void updateVisibleCells();
  void recycle(int flatIndex);
  void recycleAll();
  TableViewCell* makePresent(int flatIndex);

  TableViewDataSource* dataSource_ = nullptr;
  engine::RefVector<TableViewCell> recycled_;
  std::unordered_map<int32_t, TableViewCell*> visibleCells_;  // children of the container
  std::vector<int32_t> sectionEnds_;
  std::vector<float> cellOffsets_;  // each cell's lower edge in container coordinates
  float paddingTop_ = 0;
  float paddingBottom_ = 0;
};

// A ready-made cell that spreads a row of widgets (all as wide as the first, anchored at their
// middle) evenly across the table's width inside its margin. Laid out lazily, before its size is
// read or it is drawn.
class TableViewRow : public TableViewCell {
 public:
  ~TableViewRow() override;
  bool init(const std::vector<engine::ui::Widget*>& widgets);
  std::string typeName() const override { return "TableViewRow"; }

  void setMargin(const engine::Margin& margin);
  const engine::Margin& getMargin() const { return margin_; }
  const std::vector<engine::ui::Widget*>& getWidgets() const { return widgets_; }

  const engine::Size& getContentSize() const override;
  void visit(engine::Renderer* renderer, const engine::Affine& parentTransform, uint32_t parentFlags) override;

 private:
  void layoutIfDirty() const;

  mutable bool dirty_ = false;
  engine::Margin margin_;
  std::vector<engine::ui::Widget*> widgets_;  // children, held by the node tree
};

}  // namespace zorva
