#pragma once
#include "engine/core/component.h"
#include "engine/math/vec2.h"

namespace vt {

/// Places the active children in a grid of equal cells, starting at the top-left, filling
/// rows first (or columns), and, with `fitContent`, sizes its own rectangle to hold them.
class GridLayout : public Component {
 public:
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
  enum class Axis { Horizontal, Vertical };
  struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
  };

  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  Padding padding;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;
  Axis startAxis = Axis::Horizontal;
  bool fitContent = false;

  /// Places the children now (the canvas does it every layout).
  void Apply();
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }

 private:
  int columns_ = 0, rows_ = 0;
};

}  // namespace vt
