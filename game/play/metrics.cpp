#include "game/play/metrics.h"

#include <cmath>

namespace {

constexpr float kBoardWidth = 700.f;
constexpr double kHeightPerWidth = 1.0235294117647058;  // 87 / 85
constexpr double kWidthPerHeight = 0.9770114942528736;  // 85 / 87
constexpr float kMaxCellWidth = 140.f;
constexpr float kMaxCellHeight = 143.29411f;

// Truncation towards zero that stays defined for any float.
int truncToInt(float v) {
  if (!std::isfinite(v)) return v > 0 ? 1 << 30 : -(1 << 30);
  if (v >= 1e9f) return 1 << 30;
  if (v <= -1e9f) return -(1 << 30);
  return static_cast<int>(v);
}

}  // namespace

void Metrics::setSize(int c, int r, int top, int bottom, float visible) {
  cols = c;
  rows = r;
  visibleWidth = visible;
  boardWidth = kBoardWidth;
  boardHeight = static_cast<float>(top - bottom) + 20.f;
  centerY = boardHeight / 2.f + static_cast<float>(bottom - 10);
  computeMetrics();
}

void Metrics::computeMetrics() {
  if (cols == 0 || rows == 0) return;
  cellWidth = boardWidth / static_cast<float>(cols);
  cellHeight = boardHeight / static_cast<float>(rows);
  const double widthLimited = static_cast<double>(cellWidth) * kHeightPerWidth;
  if (widthLimited < static_cast<double>(cellHeight))
    cellHeight = static_cast<float>(widthLimited);
  else
    cellWidth = static_cast<float>(static_cast<double>(cellHeight) * kWidthPerHeight);
  if (cellWidth > kMaxCellWidth) {
    cellWidth = kMaxCellWidth;
    cellHeight = kMaxCellHeight;
  }
  originY = centerY - cellHeight * static_cast<float>(rows) / 2.f;
  originX = (visibleWidth - cellWidth * static_cast<float>(cols)) / 2.f;
}

CellPoint Metrics::getCellOrigin(const IVec2& cell) const {
  return {originX + cellWidth * static_cast<float>(cell.x), originY + cellHeight * static_cast<float>(cell.y)};
}

CellPoint Metrics::getCellCenter(const IVec2& cell) const {
  CellPoint p;
  if (cell.x < 0)
    p.x = originX - 15.f;
  else if (cell.x >= cols)
    p.x = originX + cellWidth * static_cast<float>(cols) + 15.f;
  else
    p.x = originX + cellWidth * static_cast<float>(cell.x) + cellWidth / 2.f;
  p.y = originY + cellHeight * static_cast<float>(cell.y) + cellHeight / 2.f;
  if (cell.y < 0)
    p.y += cellWidth / 4.f;
  else if (cell.y >= rows)
    p.y -= cellWidth / 4.f;
  return p;
}

IVec2 Metrics::getCellIndex(const CellPoint& point) const {
  IVec2 c;
  // Before the geometry is set there are no cells: every point lies left of and below them.
  c.x = point.x < originX || cellWidth <= 0 ? -1 : truncToInt((point.x - originX) / cellWidth);
  c.y = point.y < originY || cellHeight <= 0 ? -1 : truncToInt((point.y - originY) / cellHeight);
  return c;
}
