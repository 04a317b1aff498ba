#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/rect.h"

namespace vt {

class Camera;
class RenderContext;

/// Base of everything drawn in the world: a sorting layer and an order inside it. Renderers
/// are drawn by every camera whose culling mask holds their node's layer, sorted by layer,
/// then order, then depth (larger z is farther, drawn first).
/// Subclasses that override OnEnable/OnDisable call these first.
class Renderer : public Component {
 public:
  int sortingOrder = 0;

  void SetSortingLayerName(std::string_view name);
  const std::string& SortingLayerName() const;
  int SortingLayerIndex() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// Draws for the camera the context is set up for.
  virtual void Draw(RenderContext& ctx) = 0;

  /// Every renderer that is active and enabled, in the order they were enabled.
  static const std::vector<Renderer*>& All();

 private:
  void Unregister();
  int sortingLayer_ = -1;  // -1: Default
  int registryIndex_ = -1;
};

}  // namespace vt
