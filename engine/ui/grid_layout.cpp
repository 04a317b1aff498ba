/*
 * Lays out a node's active children that have a RectTransform as a grid. Apply counts them,
 * settles the columns and rows, can resize its own rectangle to fit, then sets each child's
 * anchors, size and position, replacing what was there.
 */
#include "engine/ui/grid_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/ui/rect_transform.h"

namespace vt {

void GridLayout::Apply() {
  Node* node = GetNode();
  RectTransform* self = node->GetComponent<RectTransform>();
  if (!self) return;
  int n = 0;
  for (size_t i = 0; i < node->ChildCount(); ++i)
    if (node->Child(i)->ActiveSelf() && node->Child(i)->GetComponent<RectTransform>()) ++n;
  const Vec2 step = cellSize + spacing;
  int cols, rows;
  if (constraint == Constraint::FixedColumnCount) {
    cols = std::max(1, constraintCount);
    // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
    rows = std::max(1, (n + cols - 1) / cols);
  } else if (constraint == Constraint::FixedRowCount) {
    rows = std::max(1, constraintCount);
    cols = std::max(1, (n + rows - 1) / rows);
  } else {
    // A row has one gap fewer than cells, so one spacing is added back: 320 inside the padding,
    // with cells of 100 and gaps of 10, gives 330 / 110 = 3.
    const float inner = self->Size().x - padding.left - padding.right + spacing.x;
    cols = std::max(1, static_cast<int>(std::floor(inner / std::max(step.x, 1e-3f))));
    rows = std::max(1, (n + cols - 1) / cols);
  }
  columns_ = cols;
  rows_ = rows;
  if (fitContent) {
    const Vec2 want{padding.left + padding.right + cols * cellSize.x + (cols - 1) * spacing.x,
                    padding.top + padding.bottom + rows * cellSize.y + (rows - 1) * spacing.y};
    // The part of the size the anchors give; sizeDelta holds only the rest.
    const Vec2 span = self->Size() - self->sizeDelta;
    self->sizeDelta = want - span;
  }
  // Cells hang from the top-left corner of this rectangle.
  int k = 0;
  for (size_t i = 0; i < node->ChildCount(); ++i) {
    Node* c = node->Child(i);
    auto* rt = c->GetComponent<RectTransform>();
    if (!c->ActiveSelf() || !rt) continue;
    const int col = startAxis == Axis::Horizontal ? k % cols : k / rows;
    const int row = startAxis == Axis::Horizontal ? k / cols : k % rows;
    ++k;
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->sizeDelta = cellSize;
    const Vec2 topLeft{padding.left + col * step.x, -(padding.top + row * step.y)};
    rt->SetAnchoredPosition({topLeft.x + cellSize.x * rt->pivot.x, topLeft.y - cellSize.y * (1 - rt->pivot.y)});
  }
}

}  // namespace vt
