#pragma once
// Board geometry: fits cols x rows cells of aspect 85 : 87 into the area between the scene's top
// and bottom bars, centred, and answers where each cell (ring included) is drawn. Positions are
// in design units, origin at the bottom left, y upwards.
#include "game/play/path_finder.h"

struct CellPoint {
  float x = 0;
  float y = 0;
};

struct Metrics {
  int cols = 0;
  int rows = 0;
  float originY = 0;
  float originX = 0;
  float cellWidth = 0;
  float cellHeight = 0;
  float boardWidth = 0;
  float boardHeight = 0;
  float centerY = 0;
  // The engine's visible screen width, which centres the board horizontally.
  float visibleWidth = 0;

  // top: lower edge of the top bar; bottom: upper edge of the bottom bar.
  void setSize(int cols, int rows, int top, int bottom, float visibleWidth);
  void computeMetrics();
  CellPoint getCellOrigin(const IVec2& cell) const;
  CellPoint getCellCenter(const IVec2& cell) const;
  IVec2 getCellIndex(const CellPoint& point) const;
  bool isValid(const IVec2& cell) const { return cell.x >= 0 && cell.x < cols && cell.y >= 0 && cell.y < rows; }
};
