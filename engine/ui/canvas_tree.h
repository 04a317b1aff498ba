#pragma once
#include <vector>

#include "engine/math/vec2.h"

namespace vt {

class Canvas;
class Graphic;
class RenderContext;

/// The canvas walks the UI system uses: layout, drawing and pointer hits over the canvases
/// in their draw order.
namespace CanvasTree {
/// Canvases that draw on their own, in draw order (lowest sorting order first).
const std::vector<Canvas*>& SortingRoots();
void LayoutAll();
void DrawAll(RenderContext& ctx);
/// The top-most graphic that catches pointers at a screen point.
Graphic* Raycast(Vec2 screen);
}  // namespace CanvasTree

}  // namespace vt
