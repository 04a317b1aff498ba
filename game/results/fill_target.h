#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/node.h"

namespace vt {

class Image;
class RectTransform;

/// Moves a bar image's fill smoothly towards a target and keeps markers at the filled edge.
class FillTarget : public Component {
 public:
  Ref<Image> image;
  float fillTarget = 0;
  float smoothTime = 0.25f;
  /// Markers kept at x = bar width × fill (their y unchanged).
  std::vector<Ref<RectTransform>> moveImages;
  float velocity = 0;

  /// Jumps the fill and the target to `fill`.
  void Reset(float fill);
  void OnEnable() override;
  void Update() override;

 private:
  void PlaceImages(float fill);
};

}  // namespace vt
